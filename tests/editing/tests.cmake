# Tests of editing/ (included from tests/CMakeLists.txt).
velora_add_tests(editing LIBS editing velorafixture resources)
