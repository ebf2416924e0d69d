// A library that offers only the load entry point, for the test of the engine's refusal to use
// a bitbase library without its probe.
extern "C" __attribute__((visibility("default"))) void load_egbb_5men(char* path, int cache_size, int load_type) {
    (void)path;
    (void)cache_size;
    (void)load_type;
}
