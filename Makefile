# Builds the program that scripts/run.sh builds and ships (profile-guided and link-time optimised;
# a plain Release build should the profiling run fail) and copies it to $(EXE), as engine-testing
# farms expect: `make EXE=out/brenvik`.
EXE ?= brenvik
BUILD_DIR ?= build-release

CMAKE_FLAGS := -DBRENVIK_TESTS=OFF
# A compiler given to make (CXX=clang++) is the one CMake uses; the profile needs GCC, so another
# compiler gets the plain build.
ifneq ($(origin CXX),default)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all clean

all:
	bash scripts/build-release.sh --target brenvik $(BUILD_DIR) -- $(CMAKE_FLAGS)
	@mkdir -p "$(dir $(EXE))"
	cp $(BUILD_DIR)/brenvik "$(EXE)"

clean:
	rm -rf $(BUILD_DIR)
