// SPDX-License-Identifier: GPL-3.0-or-later
// A save-state file as a place of the values (FileSource), and a backup put back in its state's
// place (BackupSource). A read has StateFile read the whole file and the formats' pipeline
// decode it and find the game's work RAM. A write is one round of a save: the file is read and
// decoded again, its bytes compared with what the save builds on (a difference gives the
// ChangedOnDisk question), and the bytes written, in place by StateFile for an uncompressed
// state, or packed and encoded anew by the pipeline and put in the old file's place. A step
// that needs the user's yes ends the round with its question; the caller asks it and runs the
// next round, which reads the file anew.
#pragma once

#include "state/files/statefile.h"
#include "state/formats/pipeline.h"
#include "state/messages/problem.h"
#include "state/valuesource.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace duskvale {

// The named file read whole and decoded; known holds bytes decoded before, whose content is
// taken instead of decoding the same bytes again.
Result<DecodedState> ReadState(StateFile& file, const QString& path, const KnownState& known);
// Bytes decoded as a save state, the formats' refusal turned into a problem.
Result<DecodedState> DecodeBytes(QByteArray raw, const KnownState& known);

// What a save compares the file with before it writes: nothing (checks false) when the
// window showed no file; else the bytes of the file it showed, empty when that was another
// file, so that any file found is asked about. known is what the window last loaded, for
// reading the file again without decoding the same bytes twice.
struct SaveBasis {
    bool checks = false;
    QByteArray expected;
    KnownState known;
};

class FileSource final : public ValueSource {
public:
    // known is what a read starts from; basis what a write builds on.
    FileSource(StateFile& file, QString fileName, KnownState known = {}, SaveBasis basis = {});

    QString name() const override { return name_; }
    bool live() const override { return false; }
    Result<Values> read() override;
    // One round of the file's save: the file read and decoded again, compared with the bytes the
    // save builds on, and written; a question stops it before anything is written. The content
    // it wrote is what the next read starts from.
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override;

private:
    // The file the name finally leads to, looked up at the first round: everything is done on
    // it, and the messages name it as the user knows it. A problem when it leads nowhere.
    std::optional<Problem> start();
    // The question of a file that no longer holds the bytes the save builds on; none when it
    // holds them, or the user said Save Anyway for exactly the bytes it holds.
    std::optional<Problem> changedQuestion(const QByteArray& raw, const Fields& edited,
                                           const Answers& answers);
    // The new bytes written into state, in place or as a new file in its place.
    Outcome put(const DecodedState& state, const Bytes& writing, const Answers& answers);

    StateFile& file_;
    QString name_;
    KnownState known_;
    SaveBasis basis_;
    // What the rounds build on: the target; the bytes last loaded, then those the user was
    // asked about and answered Save Anyway for (bytes that differ from them are always asked
    // about again); whether another program wrote meanwhile; and what the last round wrote.
    bool started_ = false;
    QString target_;
    QByteArray asked_;
    bool changedMeanwhile_ = false;
    KnownState written_;
};

// A backup put back in its state's place, as a write like any other: each write reads the
// state it replaces, keeps it as a backup and puts the backup's bytes in its place.
class BackupSource final : public ValueSource {
public:
    BackupSource(StateFile& file, QString fileName, QString target, QByteArray raw);
    QString name() const override { return name_; }
    bool live() const override { return false; }
    Result<Values> read() override { return FileSource(file_, name_).read(); }
    Outcome write(const Bytes& bytes, const Fields& edited, const Answers& answers) override;

private:
    StateFile& file_;
    QString name_;
    QString target_;
    QByteArray raw_;
};

}  // namespace duskvale
