// The start-up floor of bench/run: a C++ program that does nothing, compiled
// and linked by the same rules as ox-cli (compiler, build type, warnings and
// ox-cli's link options), so the difference to ox-cli is ox-cli's own work.
int main() { return 0; }
