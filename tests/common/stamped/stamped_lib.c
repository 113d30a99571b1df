/* Exists to carry a version stamp in a shared library for the file version tests. */
int stampedLibrary(void)
{
    return 0;
}
