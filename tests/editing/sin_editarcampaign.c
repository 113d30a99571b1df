/* A shared library that is not the dialog library: it lacks the export EditarCampaign. */
__attribute__((visibility("default"))) int EditarEmpresa(void)
{
    return 0;
}
