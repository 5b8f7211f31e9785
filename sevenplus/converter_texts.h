// Every text the 7PLUS engine shows or writes for people, in one place. Formats are
// printf formats; the long integers are passed as long.
#pragma once

namespace qim::texts {

// The terminal's answer to a start without arguments.
inline constexpr char kUsage[] =
    "Usage: QIM7PLUS file [file] [-S lines] [-SP parts] [-SB bytes] [-R part] [-TB file]"
    " [-T word] [-#] [-C] [-K] [-F] [-J] [-P] [-X] [-Y]\n";

// Shared by several operations.
inline constexpr char kCantOpenFmt[] = "\a\n'%s': Can't open. Break.\n";
inline constexpr char kSizeDiffersFmt[] =
    "\aFilesize in %s differs from the original file!\nBreak.\n";
// ConfirmOverwrite passes this straight to AskYesNo, so it is plain text and names no file. A Yes
// sets AssumeYes, which silences the question for the rest of the run except for the station's own
// files; a No ends the run at once, with no failure text.
inline constexpr char kOverwriteQuestion[] = "OutputFile Exists?\n Overwrite?";
inline constexpr char kOverwriteCaption[] = "SeptaWin";
// ReportWriteFailure puts this on the Status line and requests CNV_EXIT_WRITE_ERROR. It becomes
// the outcome's failure text unless a later report replaces it.
inline constexpr char kWriteErrorCantContinue[] = "Write error! Can't continue.";
// GetFileStamp returns 0 after this report, and CopyWithStamp and ReplaceFile take 0 as no stamp
// to set.
inline constexpr char kCantGetTimestamp[] = "\a\nCan't get file's timestamp!\n";
// Only a report: SetFileStamp returns nothing, so a copy or replacement still counts as done when
// its stamp could not be set.
inline constexpr char kCantSetTimestamp[] = "\a\nCan't set file's timestamp!";
// KillFiles shows this after the removal has succeeded, so a file that could not be removed is not
// listed.
inline constexpr char kDeletingFmt[] = "Deleting: %s\r";

// Encoder.
inline constexpr char kNotFoundBreakFmt[] = "'%s' not found. Break.";
inline constexpr char kNoFileBreakFmt[] = "'%s' is a folder or device, not a file. Break.";
inline constexpr char kEmptyInputFmt[] = "'%s' is empty. Break.";
// The number is typed out here and must follow kMaxLinesPerPart if that changes, as the 255 in the
// part texts must follow kMaxParts.
inline constexpr char kBlocksizeLimited[] = "Blocksize limited to 512 lines per file.";
inline constexpr char kTooManyPartsEncode[] = "Not more than 255 parts allowed.";
inline constexpr char kEncodeMode[] = "ENCODE";
inline constexpr char kPartOutOfRangeFmt[] =
    "7Can't encode part %d of %d... You're pulling my leg!";
inline constexpr char kWritingOneFmt[] = "'%s': Writing.\r";
// Part numbers are decimal here, while KillFiles numbers part files in hexadecimal: part 26 reads
// 026 in this text but ends in 1a in the file name.
inline constexpr char kWritingPartFmt[] = "'%s': Writing part %03d of %03d.";
inline constexpr char kWriteErrorBreak[] = "Write error. Break.";
inline constexpr char kEncodingSuccessful[] = "Encoding successful!";

// Correction files compiled from an error report.
inline constexpr char kInvalidErrorReportFmt[] = "'%s': invalid error report. Break.";
inline constexpr char kErrorReportWord[] = "error report";
inline constexpr char kCreateCorrectionFile[] = "Create Correction File";
inline constexpr char kCompilingFmt[] = "Compiling: '%s'\r";
inline constexpr char kReportTimestampDiffers[] =
    "Warning: Timestamp in error report differs from the original file!";

// Decoder.
inline constexpr char kDecodeMode[] = "DECODE";
inline constexpr char kMetafileExistsFmt[] = "Metafile '%s' already exists.";
inline constexpr char kTooManyPartsDecode[] = "More than 255 parts not allowed. Break.";
inline constexpr char kNeedAllPartsConsole[] = "\nYou must have all parts to be able to decode!\n";
inline constexpr char kNeedAllParts[] = "You must have all parts to be able to decode!";
inline constexpr char kNoStartLineFmt[] = "'%s': 7PLUS-startline ";
inline constexpr char kBit8StrippedFmt[] = "'%s':\nBit 8 has been stripped! Can't decode.";
inline constexpr char kHeaderCorruptFmt[] = "'%s': Header is corrupted. Can't continue.";
inline constexpr char kLongNameCorrupt[] =
    "Extended Filename corrupted. Using filename from header.";
inline constexpr char kWrongPartFmt[] = "'%s': File does not contain part %03d. Break.";
// %ld needs a long, but METAINDEX keeps Length as a 32-bit unsigned value, so it has to be cast.
// The largest length, 255 * 512 * 62 = 8094720, fits.
inline constexpr char kDecodingSuccessfulFmt[] = "Decoding successful! '%s', %ld bytes.";
inline constexpr char kDecodingNotSuccessfulFmt[] = "Decoding of '%s' not successful.";
// Plain text, not a format: printf would read the "% o" in it as a conversion and look for an
// argument.
inline constexpr char kMoreThanTenPercent[] = "More than 10% of all lines are corrupted! ";
inline constexpr char kWrongLength[] = "Decoded file has wrong length! Disk full?";
// The conversions follow ShowProgress's parameters: file, part, parts, missing, rebuilt, state.
// Six digits hold the highest line count, 255 * 512 = 130560, and the 30-character state field
// pads shorter states so that they cover a longer one.
inline constexpr char kProgressFmt[] = "%-12s %3d %3d %6ld  %6ld   %-30s";
inline constexpr char kStateDecoding[] = "decoding...";
inline constexpr char kStateRebuilding[] = "### rebuilding a line ###";
inline constexpr char kStateDone[] = "done...";
inline constexpr char kNoIndexInfo[] = "No index info found.";

// Error reports.
inline constexpr char kRecreating[] = "Recreating error report";
inline constexpr char kInvalidIndexInfo[] = "Invalid Index Info";
inline constexpr char kRecreatedFmt[] = "Error report has been recreated from '%s'.";

// CRC lines.
inline constexpr char kCantCalculateCrc[] = "Can't calculate CRC!!";
inline constexpr char kCorruptedFile[] = "Corrupted File";
inline constexpr char kCorruptedBreakFmt[] = "'%s' is corrupted. Break.";

// Correction.
inline constexpr char kCorrecting[] = "\n-------------\nCorrecting...\n-------------\n\n";
inline constexpr char kUseForce[] =
    "\n\aIf you want to use this cor-file anyway, run 7PLUS again\n"
    "with the '-F' option (force usage). Bear in mind, that this can\n"
    "cause irreparable damage to the metafile! Use at own risk.\n";
inline constexpr char kInvalidCorrectionFileFmt[] = "\a\n'%s': invalid correction file. Break.\n";
inline constexpr char kCorrectionHeaderCorruptFmt[] = "\a\n'%s': Header is corrupted. Break.\n";
inline constexpr char kInvalidIndexConsole[] = "\aInvalid index info.\n";
inline constexpr char kDoNotRelateFmt[] =
    "\a\nCorrection file '%s.%s' and metafile '%s' do not relate\n"
    " to the same original file!\n";
inline constexpr char kTimestampsDifferFmt[] =
    "\aWARNING! The timestamps in the metafile and the correction file\n"
    "'%s.%s' differ!\n"
    "If you still want to go ahead with the correction, call 7PLUS again\n"
    "with the addition of the '-f' option (force usage).\n"
    "Bear in mind, that this can cause irreparable damage to the metafile!\n"
    "Use at own risk.\n";
// The blanks before the return wipe leftover digits on a terminal when the unpadded count gets
// shorter, as from 100 to 99.
inline constexpr char kProcessingFmt[] = "Processing '%s'. Missing lines left: %ld      \r";
inline constexpr char kCorrectionNotSuccessfulFmt[] = "\nCorrection of %s not successful.\n";
inline constexpr char kCorrectionSuccessfulFmt[] =
    "\nCorrection successful! '%s', %ld unsigned chars.\n";

// Extractor.
inline constexpr char kFileExtractor[] = "File Extractor";
inline constexpr char kScanningFmt[] = "Scanning '%s' for 7PLUS-files.";
inline constexpr char kExtractCountsFmt[] = "%6lu %5d\n";
inline constexpr char kExtractNameFmt[] = "%-12s ";
inline constexpr char kExtractSkippedFmt[] = "%-12s";
// The dashes give the column widths 12, 6 and 5, which kExtractNameFmt and kExtractCountsFmt
// repeat; change all three together or the rows no longer line up.
inline constexpr char kExtractTableHeader[] =
    "File         Length Lines\n------------ ------ -----\n";
inline constexpr char kExtractKeptFmt[] = "\a\n'%s' exists and is no 7PLUS file. Skipped.\n";
inline constexpr char kExtractWriteError[] = "Write Error Break.";
inline constexpr char kAllDone[] = "All Done!";
inline constexpr char kNoFilesFoundFmt[] = "No %sfiles found";
// The trailing blank belongs to the word, so that kNoFilesFoundFmt gives "No matching files found"
// with it and "No files found" with an empty string.
inline constexpr char kMatchingWord[] = "matching ";

// Join of error reports.
inline constexpr char kInvalidReportJoinFmt[] = "\aInvalid error report: '%s'\n";
inline constexpr char kReportsDoNotRelate[] =
    "The two error reports do not relate to the same original file!";
inline constexpr char kCantWriteNewReport[] = "Can't Write New Error Report";
inline constexpr char kStampsDifferent[] = "The timestamps contained are different!";
// Both arguments are strings, so the compiler cannot catch a swap: the report that was added comes
// first, the one it was joined to second.
inline constexpr char kJoinedFmt[] = "'%s' has been joined to '%s'.\n";

}  // namespace qim::texts
