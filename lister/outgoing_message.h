// The preparation of every outgoing message: the next own number, the plain text (MID
// line, header file, text, footer file), LZHUF, and the file "send\%ld.out" of OUTHEADER
// and FBB block stream that the forwarder uploads.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/out_header.h"
#include "common/settings.h"
#include "lister/lister_host.h"

namespace qim {

// The plain text while it is built.
inline constexpr std::string_view PREPARE_TEXT_PATH = "send.tmp";
// "send\%ld.tmp": the compressed text of message n.
std::string CompressedTmpPath(std::int32_t number);

struct PrepareContext {
    const Settings& settings;
    PrepareProgress& progress;
    ListerDialogs& dialogs;
    const ListerClock& clock;
};

// Builds "send\%ld.out" from the text file and the header the caller filled (Type, To,
// AtBbs, Title, From). Upper-cases To (after converting it to the DOS character set),
// AtBbs and From, may turn a private message without a digit 1-8 in its destination into
// a bulletin when the user says so, and sets Number, CheckSum and Length.
// False, with no outgoing file, when the destination is blank (nothing else happens), when
// the counter cannot be read (after its box), or when any later step fails: the files of
// the attempt are removed and the number drawn stays used.
bool PrepareOutgoingMsg(std::string_view textPath, OUTHEADER& header,
                        const PrepareContext& context);

// The header as every outgoing message takes it: AtBbs and From upper-cased, To converted
// to the DOS character set and upper-cased. False when To is then empty or starts with a
// blank.
bool NormaliseOutHeader(OUTHEADER& header);

// The station's calls of an outgoing message, read where it is made (Place::Send for the
// "Send List", Place::Reply for a reply), with that place's default ("NOCALL") and length:
// AtBbs becomes the BBS call when it is empty or starts with a blank, From the own call,
// each without its SSID (the first run of characters other than '-'). A value that holds
// no such run (empty, or dashes only) gives the default's call.
void FillSenderCalls(OUTHEADER& header, const Settings& settings, Place place);

// A private message whose destination holds no digit 1 to 8 is asked about; No makes it
// a bulletin.
void ConfirmPrivate(OUTHEADER& header, ListerDialogs& dialogs);

// Appends the file that the [BBS] key (HEADERFILESTART or HEADERFILEEND) names. A file
// that does not open, or is no plain file, adds nothing; false only when the output could
// not be written.
bool AppendHeaderFile(std::FILE* output, const Settings& settings, Key key);

// Cuts the text to n characters, or pads it with blanks to exactly n.
std::string& PadOrCut(std::string& text, std::size_t n);

}  // namespace qim
