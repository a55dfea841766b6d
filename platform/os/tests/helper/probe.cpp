// A small library for the library-loading tests.
extern "C" __attribute__((visibility("default"))) int ProbeAnswer(int x) {
    return x * 2 + 1;
}
extern "C" __attribute__((visibility("default"))) const char* ProbeName() {
    return "osprobe";
}
