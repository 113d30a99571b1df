/* Does nothing; exists to carry a version stamp for the file version tests. */
int main(void)
{
    return 0;
}
