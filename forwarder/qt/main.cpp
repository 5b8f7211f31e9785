// QIMFWD: the station's mail forwarder. It takes no command line.
#include <csignal>

#include "forwarder/qt/fwd_program.h"

int main(int argc, char** argv) {
    // A file that outgrows the process's size limit is a failed write, reported as such;
    // the signal would end the forwarder in the middle of a download.
    std::signal(SIGXFSZ, SIG_IGN);
    return qim::QimFwdMain(argc, argv);
}
