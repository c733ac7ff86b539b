// kvc-cc program entry: everything lives in the driver library.
int drv_main(int argc, char** argv);

int main(int argc, char** argv) { return drv_main(argc, argv); }
