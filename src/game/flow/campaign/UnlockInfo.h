#pragma once
/// `UnlockInfo`: one unlock message as the unlock display shows it: a text
/// key ("$(unlockPiece)") and the extra text keys it is expanded with (for a
/// piece, "name" mapped to the text key of the piece's name).

#include "core/RefCounted.h"

#include <map>
#include <string>
#include <utility>

class UnlockInfo : public RefCounted {
public:
    explicit UnlockInfo(std::string text) : m_text(std::move(text)) {}
    UnlockInfo(std::string text, const std::string& key, const std::string& value) : m_text(std::move(text)) {
        m_arguments[key] = value;
    }

    std::string m_text;                              ///< the message, a text key
    std::map<std::string, std::string> m_arguments;  ///< extra text keys of the message
};
