#include "cli/CliApp.h"

int main(int argc, char** argv) {
    return trivert::RunCli(argc, argv);
}
