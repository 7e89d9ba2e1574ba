/*
 * Turns dialogue and quest book records into conversations that can be looked up by id text. Both
 * kinds pass through buildConversations and differ in the keys they read: quest books use the
 * short i, t, im, ans and r. Conversations build their speeches, and speeches build their
 * condition and result trees, which can nest further trees. Unknown groups, unknown types and
 * conversations without an id are logged under the source name and skipped, while a record that is
 * no object or has no conversation list gives nullptr.
 */
#include "BusinessLayer/BaseObjects/BaseDialog.hpp"

#include <engine/log.hpp>

using engine::Record;

namespace {

void warn(const std::string& source, const std::string& what)
{
    engine::logLine((source.empty() ? std::string("dialogue") : source) + ": " + what);
}

// A missing or null field gives no tree at all, but a field of the wrong shape gives an empty tree
// after a warning, so the speech then still reports having one.
std::optional<ResourceTree> treeField(const Record& record, const char* key, const std::string& source)
{
    const Record* field = engine::findField(record, key);
    if (!field || field->is_null()) {
        return std::nullopt;
    }
    return ResourceTree::newWithData(*field, source);
}

} // namespace

ResourceTree ResourceTree::newWithData(const Record& record, const std::string& source)
{
    ResourceTree tree;
    if (!record.is_object()) {
        warn(source, "a condition or result tree is no object, skipped");
        return tree;
    }
    for (const auto& [key, value] : record.items()) {
        // These two keys hold a nested tree rather than a list, so they are taken out before the
        // vocabulary check, which would treat them as resource groups.
        if (key == "conditions" || key == "conditionsOR") {
            tree.trees[key] = newWithData(value, source);
            continue;
        }
        if (!ResourceTypes::group(key)) {
            warn(source, "unknown group \"" + key + "\" skipped");
            continue;
        }
        // The entry is created before the shape check, so has() is true for a known group even
        // when its value is no list or all its items are skipped.
        auto& list = tree.lists[key];
        if (!value.is_array()) {
            warn(source, "group \"" + key + "\" is no list, skipped");
            continue;
        }
        for (const Record& item : value) {
            const std::string typeKey = engine::getString(item, "key");
            const ResourceType* type = ResourceTypes::type(key, typeKey);
            // A transition without a kind closes the dialogue with nothing but its flags.
            const bool closing = key == "transitions" && !engine::hasField(item, "key");
            // A closing transition passes with a null type, so code that walks the transitions
            // must expect resources without one. An item whose key is present but unknown is still
            // skipped.
            if (!type && !closing) {
                warn(source, "unknown type \"" + typeKey + "\" in group \"" + key + "\" skipped");
                continue;
            }
            const Record* data = engine::findField(item, "data");
            Resource resource = Resource::newWithData(type, data && data->is_object() ? *data : Record{{"value", 0}});
            // Every resource kept in the tree ends up with a value: data {"count": 2} gains
            // "value": 0, and an item without a data object starts as {"value": 0}.
            if (!resource._data->contains("value")) {
                (*resource._data)["value"] = 0;
            }
            if (const Record* outcomes = engine::findField(item, "results"); outcomes && outcomes->is_object()) {
                // The outcome trees are keyed by the address of the data record, not by its
                // contents. The key is taken before the resource is moved into the list; the move
                // hands the record over without relocating it, so outcome() still finds the trees
                // afterwards.
                auto& trees = tree.results[resource._data.get()];
                for (const auto& [outcome, nested] : outcomes->items()) {
                    trees[outcome] = newWithData(nested, source);
                }
            }
            list.push_back(std::move(resource));
        }
    }
    return tree;
}

// Asking for an absent group creates it empty, after which has() reports it; the const overload
// leaves the map alone.
std::vector<Resource>& ResourceTree::list(const std::string& group)
{
    return lists[group];
}

const std::vector<Resource>& ResourceTree::list(const std::string& group) const
{
    static const std::vector<Resource> empty;
    const auto found = lists.find(group);
    return found == lists.end() ? empty : found->second;
}

const ResourceTree* ResourceTree::tree(const std::string& key) const
{
    const auto found = trees.find(key);
    return found == trees.end() ? nullptr : &found->second;
}

// The match is by record identity: a resource with equal contents but another data record finds
// nothing. Nullptr also comes back when the resource has outcomes but none under this key.
const ResourceTree* ResourceTree::outcome(const Resource& resource, const std::string& key) const
{
    const auto found = results.find(resource._data.get());
    if (found == results.end()) {
        return nullptr;
    }
    const auto tree = found->second.find(key);
    return tree == found->second.end() ? nullptr : &tree->second;
}

BaseSpeech BaseSpeech::newWithData(const Record& record, const std::string& source)
{
    BaseSpeech speech;
    if (!record.is_object()) {
        warn(source, "a speech is no object, left empty");
        return speech;
    }
    speech._id = engine::field(record, "id");
    if (const Record* title = engine::findField(record, "titleData"); title && title->is_object()) {
        SpeechTitle built{engine::getString(*title, "key"), std::nullopt};
        if (engine::hasField(*title, "subTitle")) {
            built.subTitle = engine::getString(*title, "subTitle");
        }
        speech._title = built;
    }
    if (const Record* image = engine::findField(record, "imageData"); image && image->is_object()) {
        SpeechImage built{engine::getString(*image, "key"), engine::getBool(*image, "small"), std::nullopt};
        // A size counts only as a list of exactly two entries, width then height; [300] or [300,
        // 200, 1] leaves it unset.
        if (const Record* size = engine::findField(*image, "size"); size && size->is_array() && size->size() == 2) {
            built._size = std::make_pair(engine::asNumber((*size)[0]), engine::asNumber((*size)[1]));
        }
        speech._image = built;
    }
    speech._conditions = treeField(record, "conditions", source);
    speech._conditionsOR = treeField(record, "conditionsOR", source);
    speech._results = treeField(record, "results", source);
    return speech;
}

// The id is the answer's position and is set before the shape check, so even a malformed answer
// keeps its number. An answer without t has no title, and title() must not be called on it.
BaseSpeech BaseSpeech::newQuestWithData(const Record& record, int position, const std::string& source)
{
    BaseSpeech speech;
    speech._id = position;
    if (!record.is_object()) {
        warn(source, "a quest answer is no object, left empty");
        return speech;
    }
    if (engine::hasField(record, "t")) {
        speech._title = SpeechTitle{engine::getString(record, "t"), std::nullopt};
    }
    speech._results = treeField(record, "r", source);
    speech._conditions = treeField(record, "conditions", source);
    return speech;
}

BaseConversation BaseConversation::newWithData(const Record& record, const std::string& source)
{
    BaseConversation conversation;
    conversation._id = engine::field(record, "id");
    for (const Record& question : engine::getArray(record, "questions")) {
        conversation._questions.push_back(BaseSpeech::newWithData(question, source));
    }
    for (const Record& answer : engine::getArray(record, "answers")) {
        conversation._answers.push_back(BaseSpeech::newWithData(answer, source));
    }
    return conversation;
}

// Quest records describe the question inline, so exactly one question is built here, with id 1. It
// gets a title whether or not t is present, unlike the answers.
BaseConversation BaseConversation::newQuestWithData(const Record& record, const std::string& source)
{
    BaseConversation conversation;
    conversation._id = engine::field(record, "i");
    BaseSpeech question;
    question._id = 1;
    question._title = SpeechTitle{engine::getString(record, "t"), std::nullopt};
    if (engine::hasField(record, "im")) {
        question._image = SpeechImage{engine::getString(record, "im"), false, std::nullopt};
    }
    conversation._questions.push_back(std::move(question));
    // The count advances for malformed answers too, so ids match places in the list: if the first
    // of three is no object, the others are still 2 and 3.
    int position = 1;
    for (const Record& answer : engine::getArray(record, "ans")) {
        conversation._answers.push_back(BaseSpeech::newQuestWithData(answer, position++, source));
    }
    return conversation;
}

const BaseSpeech& BaseConversation::question() const
{
    // One shared empty speech stands in for a missing question. It has no title, image or trees,
    // so callers must test with the has methods before reading them.
    static const BaseSpeech none;
    return _questions.empty() ? none : _questions.front();
}

namespace {

// The conversations of a file under their id texts (a later id replaces an earlier one); false when the record
// holds no list of conversations.
template <class Build>
bool buildConversations(BaseDialog& dialog, const Record& record, const char* idKey, const std::string& source,
                        Build build)
{
    const Record* conversations = engine::findField(record, "conversations");
    if (!conversations || !conversations->is_array()) {
        warn(source, "no list of conversations");
        return false;
    }
    for (const Record& entry : *conversations) {
        if (!entry.is_object() || !engine::hasField(entry, idKey)) {
            warn(source, "a conversation without an id skipped");
            continue;
        }
        BaseConversation conversation = build(entry);
        // The key is the id as text, so ids 7 and "7" collide and the later conversation wins.
        // id() returns its own string before the assignment moves the conversation's contents.
        dialog._conversations[conversation.id()] = std::move(conversation);
    }
    return true;
}

} // namespace

BaseDialogPtr BaseDialog::newWithData(const Record& record, const std::string& source)
{
    if (!record.is_object()) {
        warn(source, "no dialogue record");
        return nullptr;
    }
    auto dialog = std::make_shared<BaseDialog>();
    dialog->_id = engine::field(record, "id");
    const bool built = buildConversations(*dialog, record, "id", source, [&](const Record& entry) {
        return BaseConversation::newWithData(entry, source);
    });
    // An empty conversation list still gives a dialogue; only a missing or wrongly shaped list
    // gives nullptr.
    return built ? dialog : nullptr;
}

BaseDialogPtr BaseDialog::newQuestWithData(const Record& record, const std::string& source)
{
    if (!record.is_object()) {
        warn(source, "no quest book record");
        return nullptr;
    }
    auto dialog = std::make_shared<BaseDialog>();
    dialog->_id = engine::field(record, "id");
    dialog->_total = engine::field(record, "total");
    const bool built = buildConversations(*dialog, record, "i", source, [&](const Record& entry) {
        return BaseConversation::newQuestWithData(entry, source);
    });
    return built ? dialog : nullptr;
}

// The pointer aims into the dialogue's own map, so it lasts only as long as the dialogue and that
// entry do.
BaseConversation* BaseDialog::conversationAtIndex(const Record& index)
{
    const auto found = _conversations.find(engine::asString(index));
    return found == _conversations.end() ? nullptr : &found->second;
}

// The cast only reuses the other overload, which searches without inserting, so a const dialogue
// is not changed.
const BaseConversation* BaseDialog::conversationAtIndex(const Record& index) const
{
    return const_cast<BaseDialog*>(this)->conversationAtIndex(index);
}
