// A library whose loading fails: it needs a function that no library defines.
extern "C" int CorvaltNoSuchFunction(int);
extern "C" __attribute__((visibility("default"))) int BrokenCall(int x) {
    return CorvaltNoSuchFunction(x);
}
