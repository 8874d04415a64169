// quillbox-tags: reads the tags of the audio files Quillbox imports, away from the
// program, within limits of its own. Paths come on standard input, records go to
// standard output (tracks/TagProtocol.h); it takes no arguments.
#include "tracks/AudioTags.h"

#include <unistd.h>

int main()
{
    // Nothing of the program's but the two ends of its socket.
    closefrom(3);
    if (!ApplyTagReaderLimits())
        return 2;
    return ServeTagRequests(0, 1);
}
