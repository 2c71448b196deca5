// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the editor window that behaves as the real one does where Process can tell:
// setting a text runs the change event at once (and only when the text changes), Hearts keeps
// three characters, a list refuses an index that is no entry's. It counts what happens.
#pragma once

#include "state/editorview.h"
#include "state/process.h"

#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace testing {

using duskvale::ChangedFileChoice;
using duskvale::Field;
using duskvale::Index;
using duskvale::Kind;

class FakeView final : public duskvale::EditorView {
public:
    duskvale::Process* process = nullptr;
    std::array<QString, 8> texts;
    std::array<int, 8> indices{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, 8> changeEvents{};
    std::vector<int> barValues;
    int busyDepth = 0;
    int busyCalls = 0;
    bool busyDuringMessage = false;
    QStringList problems;
    QStringList details;  // the technical account of each problem, empty where there is none
    std::vector<Kind> problemKinds;
    QStringList questions;
    ChangedFileChoice answer = ChangedFileChoice::Cancel;
    // Runs while a question waits for its answer, as another program may do meanwhile; the
    // answer is the one set before.
    std::function<void()> duringQuestion;
    QStringList confirmations;
    std::vector<Kind> confirmationKinds;
    bool confirm = false;

    QString text(Field field) const override { return texts[Index(field)]; }
    void setText(Field field, const QString& text) override {
        QString value = text;
        if (const int length = duskvale::Spec(field).maxLength; length > 0) value.truncate(length);
        if (value == texts[Index(field)]) return;
        texts[Index(field)] = value;
        ++changeEvents[Index(field)];
        process->TextChanged(field);
    }
    int selectedIndex(Field field) const override { return indices[Index(field)]; }
    bool setSelectedIndex(Field field, int index) override {
        if (index < -1 || index >= int(duskvale::Spec(field).entries.size())) return false;
        indices[Index(field)] = index;
        return true;
    }
    void setHealthBar(int value) override { barValues.push_back(value); }
    void setBusy(bool busy) override {
        busyDepth += busy ? 1 : -1;
        ++busyCalls;
    }
    void showProblem(const duskvale::Message& message) override {
        busyDuringMessage = busyDuringMessage || busyDepth != 0;
        problems << message.text;
        details << message.details;
        problemKinds.push_back(message.kind);
    }
    ChangedFileChoice askFileChanged(const duskvale::Message& question) override {
        busyDuringMessage = busyDuringMessage || busyDepth != 0;
        questions << question.text;
        const ChangedFileChoice given = answer;
        if (duringQuestion) duringQuestion();
        return given;
    }

    bool confirmReplace(const duskvale::Message& question) override {
        busyDuringMessage = busyDuringMessage || busyDepth != 0;
        // What the user can read: the text, and the details on request.
        confirmations << (question.details.isEmpty() ? question.text
                                                     : question.text + u'\n' + question.details);
        confirmationKinds.push_back(question.kind);
        const bool given = confirm;
        if (duringQuestion) duringQuestion();
        return given;
    }

    // A pick among choices: what was asked, and the answer given (none: cancelled).
    QStringList pickQuestions;
    std::optional<qsizetype> picked;
    std::optional<qsizetype> pickOne(const duskvale::Message& question,
                                     const QStringList& choices) override {
        busyDuringMessage = busyDuringMessage || busyDepth != 0;
        pickQuestions << question.text + u'\n' + choices.join(u'\n');
        return picked;
    }

    // Types text key by key at the end of the field, as the user would.
    void type(Field field, const QString& keys) {
        for (QChar key : keys) {
            const int length = duskvale::Spec(field).maxLength;
            if (length > 0 && texts[Index(field)].size() >= length) return;
            setText(field, texts[Index(field)] + key);
        }
    }
    int bar() const { return barValues.empty() ? 0 : barValues.back(); }
    // All the user can read of a problem: its text and its details.
    QString told(qsizetype i) const { return problems[i] + u'\n' + details[i]; }
};

}  // namespace testing
