#pragma once
// Dialogues, quest books and books: a dialogue holds conversations, a conversation one speaker's line and the
// player's answers, each a speech with a title, an image and trees of conditions and results.

#include "BusinessLayer/Resource.hpp"

#include <engine/record.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Conditions or results: group name -> its resources in file order; "conditions" and "conditionsOR" hold a
// nested tree instead. A resource of a tree may carry outcome trees ("true", "false") in `results`. A
// "transitions" item without a `key` is a transition of no kind: it closes the dialogue with its flags.
class ResourceTree {
public:
    // Builds a tree from its file object. Items whose group or type the vocabulary lacks are skipped with one
    // console line naming `source`.
    static ResourceTree newWithData(const engine::Record& record, const std::string& source = {});

    bool has(const std::string& group) const { return lists.count(group) != 0; }
    // The list of a group, or an empty one.
    std::vector<Resource>& list(const std::string& group);
    const std::vector<Resource>& list(const std::string& group) const;
    bool hasTree(const std::string& key) const { return trees.count(key) != 0; }
    const ResourceTree* tree(const std::string& key) const;
    // The outcome tree of a resource of this tree, or nullptr.
    const ResourceTree* outcome(const Resource& resource, const std::string& key) const;

    std::map<std::string, std::vector<Resource>> lists;
    std::map<std::string, ResourceTree> trees;
    // Outcome trees of the resources, by the address of their shared data record.
    std::map<const engine::Record*, std::map<std::string, ResourceTree>> results;
};

struct SpeechTitle {
    std::string _key;
    std::optional<std::string> subTitle;

    const std::string& text() const { return _key; }
};

struct SpeechImage {
    std::string _key;
    bool _small = false;
    // books only: width and height
    std::optional<std::pair<double, double>> _size;

    const std::string& fileName() const { return _key; }
    bool isSmall() const { return _small; }
};

class BaseSpeech {
public:
    static BaseSpeech newWithData(const engine::Record& record, const std::string& source = {});
    // A quest's answer (k from 1); the question is built by the conversation.
    static BaseSpeech newQuestWithData(const engine::Record& record, int position, const std::string& source = {});

    const engine::Record& id() const { return _id; }
    bool hasTitle() const { return _title.has_value(); }
    const SpeechTitle& title() const { return *_title; }
    bool hasImage() const { return _image.has_value(); }
    const SpeechImage& image() const { return *_image; }
    bool hasConditions() const { return _conditions.has_value(); }
    ResourceTree& conditions() { return *_conditions; }
    const ResourceTree& conditions() const { return *_conditions; }
    bool hasConditionsOR() const { return _conditionsOR.has_value(); }
    const ResourceTree& conditionsOR() const { return *_conditionsOR; }
    bool hasResults() const { return _results.has_value(); }
    ResourceTree& results() { return *_results; }
    const ResourceTree& results() const { return *_results; }

    engine::Record _id;
    std::optional<SpeechTitle> _title;
    std::optional<SpeechImage> _image;
    std::optional<ResourceTree> _conditions;
    std::optional<ResourceTree> _conditionsOR;
    std::optional<ResourceTree> _results;
};

class BaseConversation {
public:
    static BaseConversation newWithData(const engine::Record& record, const std::string& source = {});
    static BaseConversation newQuestWithData(const engine::Record& record, const std::string& source = {});

    std::string id() const { return engine::asString(_id); }
    // The speaker's line: the first question (an empty speech when there is none).
    const BaseSpeech& question() const;
    std::vector<BaseSpeech>& answers() { return _answers; }
    const std::vector<BaseSpeech>& answers() const { return _answers; }
    size_t questionsCount() const { return _questions.size(); }
    size_t answersCount() const { return _answers.size(); }

    engine::Record _id;
    std::vector<BaseSpeech> _questions;
    std::vector<BaseSpeech> _answers;
};

class BaseDialog;
using BaseDialogPtr = std::shared_ptr<BaseDialog>;

class BaseDialog {
public:
    // A dialogue or book file; nullptr (with one console line naming `source`) when the record is no dialogue.
    static BaseDialogPtr newWithData(const engine::Record& record, const std::string& source = {});
    // A quest book; nullptr the same way.
    static BaseDialogPtr newQuestWithData(const engine::Record& record, const std::string& source = {});

    std::string id() const { return engine::asString(_id); }
    // The conversation whose id text is the text of index (7 and "7" find the same), or nullptr.
    BaseConversation* conversationAtIndex(const engine::Record& index);
    const BaseConversation* conversationAtIndex(const engine::Record& index) const;
    const engine::Record& totalQuests() const { return _total; }

    engine::Record _id;
    engine::Record _total;
    std::map<std::string, BaseConversation> _conversations;
};
