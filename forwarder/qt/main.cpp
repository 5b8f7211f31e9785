// QIMFWD: the station's mail forwarder. It takes no command line.
#include "forwarder/qt/fwd_program.h"

int main(int argc, char** argv) {
    return qim::QimFwdMain(argc, argv);
}
