# Builds the Release program through CMake and copies it to $(EXE), as engine-testing farms
# expect: `make EXE=out/brenvik`.
EXE ?= brenvik
BUILD_DIR ?= build-release

CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release -DBRENVIK_LTO=ON -DBRENVIK_TESTS=OFF -DBRENVIK_TOOLS=OFF
# A compiler given to make (CXX=clang++) is the one CMake uses.
ifneq ($(origin CXX),default)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all clean

all:
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --target brenvik --parallel
	@mkdir -p "$(dir $(EXE))"
	cp $(BUILD_DIR)/brenvik "$(EXE)"

clean:
	rm -rf $(BUILD_DIR)
