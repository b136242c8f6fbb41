// Linked with every object of one library and the libraries under it, and never run: the link
// itself is the check.
int main() { return 0; }
