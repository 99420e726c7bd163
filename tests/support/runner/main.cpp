#include "support/TestMain.h"

int main(int argc, char** argv) {
    return quorvel::test::runTest(argc, argv);
}
