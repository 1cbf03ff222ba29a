// The diagnostic tool's marker as a named semaphore: it exists while the tool runs.
#include "comm/TraceTool.h"

#include <fcntl.h>
#include <semaphore.h>

namespace {

QByteArray SemaphoreName() {
    return "/" + TraceTool::MarkerName().toUtf8();
}

} // namespace

namespace TraceTool {

bool Announced() {
    sem_t* marker = sem_open(SemaphoreName().constData(), 0);
    if (marker == SEM_FAILED)
        return false;
    sem_close(marker);
    return true;
}

bool Announce() {
    sem_t* marker = sem_open(SemaphoreName().constData(), O_CREAT, 0600, 0);
    if (marker == SEM_FAILED)
        return false;
    sem_close(marker);
    return true;
}

void Withdraw() {
    sem_unlink(SemaphoreName().constData());
}

} // namespace TraceTool
