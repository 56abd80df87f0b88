/* Preloaded into the installer to time it as it would run without making
 * the extracted files durable: syncfs does nothing and succeeds. */
#include <unistd.h>

int syncfs(int fd) {
    (void)fd;
    return 0;
}
