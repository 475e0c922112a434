#include "shell/application.h"

int main(int argc, char **argv)
{
    return gongsa::runDesktop(argc, argv);
}
