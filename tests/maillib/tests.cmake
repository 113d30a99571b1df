# Tests of maillib/ (included from tests/CMakeLists.txt).
velora_add_tests(maillib LIBS maillib)
