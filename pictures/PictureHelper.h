#pragma once

#include "pictures/PictureProtocol.h"

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>
#include <wx/string.h>

// The quillbox-pictures processes that decode background pictures for the program
// (pictures/PictureProtocol.h): started when pictures are wanted and kept for the next
// ones; one that crashed, took too long or went beyond its limits is ended, and the
// next picture gets a new one. Several decode at once, one picture each.
class PictureReaders
{
public:
    explicit PictureReaders(std::string program = HelperProgram(),
                            int deadlineMs = PictureLimits::PictureDeadlineMs);
    ~PictureReaders();
    PictureReaders(const PictureReaders&) = delete;
    PictureReaders& operator=(const PictureReaders&) = delete;

    // The program's own, for every load that names none.
    static PictureReaders& Shared();
    // quillbox-pictures beside the running program (as in the build folder), else where
    // it is installed, in the libexec folder beside the program's bin folder.
    static std::string HelperProgram();

    int DeadlineMs() const { return m_deadlineMs; }
    // How many pictures are decoded at once at most: the processors this program may
    // use, and at least as many as a label has pictures.
    size_t MaxBusy() const { return m_maxBusy; }
    // How many threads each of `pictures` pictures decoded at once may use: bands of one
    // picture cost more processor time than the picture whole (the lower bands pass over
    // the rows above), so a picture gets more than one only where processors would be
    // idle otherwise, and no more than keeps that extra cost small.
    int ThreadsPerPicture(size_t pictures) const;
    // How many processes were started so far.
    int Starts() const;

    struct Process
    {
        pid_t pid = -1;
        int socket = -1;
        int pictures = 0; // decoded by it so far
    };
    // An idle process that is still there, or a new one; false, with *problem, when
    // none can be started.
    bool Take(Process* process, wxString* problem);
    // Back among the idle ones after a whole answer (ended instead once it has done
    // its share of pictures).
    void Give(Process process);

    // How a process that was ended went.
    struct End
    {
        int status = 0;
        bool known = false;  // status holds its wait status
        bool killed = false; // ended here, not by itself
    };
    // Kills it and waits for it.
    static End Kill(Process* process);
    // It closed its end: waits a moment for it to go, and kills it if it does not.
    static End Ended(Process* process);

private:
    std::string m_program;
    int m_deadlineMs;
    size_t m_maxBusy;
    size_t m_processors;
    mutable std::mutex m_mutex;
    std::vector<Process> m_idle;
    int m_starts = 0;
};
