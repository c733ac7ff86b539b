// Driver entry and start-up.
int drv_main(int, char**) { return 0; }
