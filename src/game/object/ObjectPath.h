#pragma once
/// `ObjectPath`: the one grammar of template and object paths, parsed into
/// steps. Template directories (`TemplDir`) and object directories (`EnvDir`)
/// both walk these steps; each decides what a step means where it walks.
///
///     path  := ["/"] { dir "/" } name     a leading "/" starts at the root
///     dir   := ".." | "." | word          ".." the parent, "." here
///     name  := head { "." step }          dotted, inside one directory
///     head  := "self" | "parent" | word   the context, its outer one, a top-level one
///     step  := "parent" | word            the outer one, a named child
///
/// Separators may repeat: empty parts are dropped, so "//ui///hud" is
/// "/ui/hud". "self" and "parent" are special only in the name ("ui/self/x"
/// names a directory "self"), and "self" only at its head. Any thread.

#include <cstddef>
#include <string>
#include <vector>

class ObjectPath {
public:
    /// One step of a walk, with the part as written.
    struct Step {
        enum Kind {
            Up,      ///< ".." among the directories
            Here,    ///< "." among the directories
            Dir,     ///< a directory name
            Self,    ///< "self" at the head of the name: the context
            Parent,  ///< "parent" in the name: the outer one of the context or of the step before
            Named,   ///< a name: a top-level one at the head, a named child after it
        };
        Kind m_kind = Named;
        std::string m_text;  ///< the part as written

        /// "." or "..": a step relative to where the walk is, which can lead
        /// out of a tree and so can never be a folder name.
        bool isRelative() const { return m_kind == Up || m_kind == Here; }
    };

    /// A path of directories and a dotted name: every "/"-separated part but
    /// the last is a directory step; the last is the name.
    static ObjectPath parse(const std::string& text);
    /// A path of directories only ("ui/deep"): every part is a directory step.
    static ObjectPath parseDirs(const std::string& text);
    /// `parse` and `parseDirs` of a text this thread has parsed before, kept:
    /// the game looks the same few template and object paths up again and
    /// again (a shell's effect at every hit), and each is split once. Past
    /// `kKeptTexts` texts a new one is parsed into `scratch`, which the caller
    /// owns; a kept path lives as long as the thread.
    static const ObjectPath& parseKept(const std::string& text, ObjectPath& scratch);
    static const ObjectPath& parseDirsKept(const std::string& text, ObjectPath& scratch);
    /// How many texts each of the two kinds keeps: enough for every path the
    /// data names, a bound for paths made up as the game runs.
    static constexpr size_t kKeptTexts = 1024;

    /// Whether the text had no part at all ("", "/"). A path whose name part
    /// splits into nothing ("ui/..") is not empty: its directories still count.
    bool isEmpty() const { return m_empty; }
    /// Whether what the path names depends on where it is looked up from: it
    /// has no name, or its name starts at "self" or "parent".
    bool namesFromContext() const {
        return m_name.empty() || m_name[0].m_kind == Step::Self || m_name[0].m_kind == Step::Parent;
    }
    /// The same for a path text (parsed through `parseKept`): a look-up of
    /// one that does gives another answer for each context, and is not kept.
    static bool textNamesFromContext(const std::string& text) {
        ObjectPath scratch;
        return parseKept(text, scratch).namesFromContext();
    }

    bool m_fromRoot = false;   ///< the text starts with "/"
    std::vector<Step> m_dirs;  ///< directory steps, in order
    std::vector<Step> m_name;  ///< name steps, head first; empty for a directory path

private:
    bool m_empty = true;
};
