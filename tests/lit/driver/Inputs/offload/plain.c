// A host function alone: the archive made of it is an offload static library without device code.
int plain_value(void) { return 7; }
