# The release program in one command, for testing frameworks and anyone
# without the habit of CMake:
#
#   make                       builds ./trevlin
#   make -j EXE=path           builds the program at path
#   make CXX=clang++ EXE=path  with another compiler
#   make STYLE=modern          a program that starts in the Modern style
#   make clean                 removes this makefile's build folder
#
# It runs CMake with the release build's flags (those of CMakeLists.txt)
# in a build folder of its own, one per compiler (build-make-<compiler>,
# beside build/ and never the same), builds the program alone and copies
# it to EXE.  CMake decides what is up to date, so every make asks it.

EXE ?= trevlin
STYLE ?=

empty :=
space := $(empty) $(empty)
# One folder per compiler: a build never mixes the objects of two.
BUILD_DIR := build-make-$(subst /,_,$(subst $(space),_,$(strip $(CXX))))

.PHONY: all clean

all:
	cmake -S . -B '$(BUILD_DIR)' -DCMAKE_BUILD_TYPE=Release -DTREVLIN_TESTS=OFF \
	  -DCMAKE_CXX_COMPILER='$(CXX)' -DTREVLIN_DEFAULT_STYLE='$(STYLE)' >/dev/null
	+cmake --build '$(BUILD_DIR)' --target trevlin
	@mkdir -p "$$(dirname '$(EXE)')"
	rm -f '$(EXE)'
	cp '$(BUILD_DIR)/trevlin' '$(EXE)'

clean:
	rm -rf '$(BUILD_DIR)'
