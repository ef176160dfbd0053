// The main of the benchmarks that draw: a hidden window with a current
// OpenGL context lives while they run.
#include <GL/glew.h>

#include <GLSurface.h>

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GLSurface surface(64, 48, GLSurfaceAttributes{24, 8, false});
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "glewInit failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
