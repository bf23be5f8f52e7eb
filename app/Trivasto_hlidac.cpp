// Program entry; the main window arrives with the shell.
int main() { return 0; }
