// The built LV2 bundle as an LV2 host sees it: read with lilv, instantiated headless, driven
// through its ports and state interface. Expectations come from the parameter table and the
// factory bank, never from the bundle itself.

#include "common/TempHome.h"
#include "model/FactoryBank.h"
#include "model/ParamFormat.h"
#include "model/ParamTable.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace karun;

namespace
{
const std::string kPluginUri = KARUN_LV2_URI;
constexpr double kSampleRate = 48000.0;
// Serves both as the length of every run and as the maximum block length announced to the plug-in.
constexpr int32_t kBlock = 512;
constexpr size_t kAtomBufferBytes = 64 * 1024;

using HostView = std::map<std::string, float>;

// The value a parameter of the table takes for `v` (switches and choices are whole numbers).
float legalValue(const ParamSpec& row, float v)
{
    // Clamping comes first, so the rounding below starts from a value within the range. A choice
    // from 0 to 3 given 3.7 becomes 3, and one given 1.6 becomes 2.
    v = std::clamp(v, row.min, row.max);
    if (row.kind == ParamKind::Bool)
        return v >= 0.5f ? 1.0f : 0.0f;
    if (row.kind == ParamKind::Choice)
        return std::round(v);
    return v;
}

// What the host should see once the preset at this zero-based index is active. A parameter that
// the preset does not mention is expected at its table default, and an index outside the bank
// throws.
HostView presetValues(int index)
{
    static const auto bank = buildFactoryBank();
    const auto& values = bank.at(static_cast<size_t>(index)).values;
    HostView expected;
    for (const auto& row : paramSpecs())
    {
        const auto found = values.find(row.id);
        expected[row.id] = legalValue(row, found != values.end() ? found->second : row.def);
    }
    return expected;
}

bool nearlyEqual(double a, double b)
{
    // The tolerance is relative above 1 and absolute below it: an expected 8000 allows 0.08, an
    // expected 0.2 allows 0.00001. NaN on either side never counts as equal.
    return std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(b));
}

// Every table parameter whose host-visible value differs from the expectation, with both values.
std::string mismatches(const HostView& seen, const HostView& expected)
{
    std::string text;
    for (const auto& row : paramSpecs())
    {
        const auto s = seen.find(row.id);
        const auto e = expected.find(row.id);
        // A parameter missing on either side is a mismatch too, shown as "none". An empty result
        // therefore means that both views hold every table row; ids outside the table are not
        // looked at.
        if (s == seen.end() || e == expected.end() || !nearlyEqual(s->second, e->second))
            text += std::string(row.id) + " host " + (s == seen.end() ? "none" : std::to_string(s->second)) +
                    " plug-in " + (e == expected.end() ? "none" : std::to_string(e->second)) + "\n";
    }
    return text;
}

// The host's side of URI mapping. Numbers are handed out in order and never change, and all
// instances of the process share one map, so a state saved from one instance can be restored into
// another.
class UridMap
{
public:
    LV2_URID map(const char* uri)
    {
        const auto found = ids.find(uri);
        if (found != ids.end())
            return found->second;
        // Appending before taking the size makes the first number 1, because LV2 reserves 0 for
        // "no URID". unmap() subtracts that 1 again to find the string.
        uris.emplace_back(uri);
        return ids[uri] = static_cast<LV2_URID>(uris.size());
    }

    const char* unmap(LV2_URID urid) const
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    // Both feature structures hold the address of this object, so it must stay where it was built:
    // a copy would still call into the original.
    LV2_URID_Map mapFeatureData { this, [](LV2_URID_Map_Handle h, const char* uri)
                                  { return static_cast<UridMap*>(h)->map(uri); } };
    LV2_URID_Unmap unmapFeatureData { this, [](LV2_URID_Unmap_Handle h, LV2_URID urid)
                                      { return static_cast<UridMap*>(h)->unmap(urid); } };

private:
    std::vector<std::string> uris;
    std::map<std::string, LV2_URID> ids;
};

// One lilv world over the build's LV2 folder, shared by every test of the process.
struct Bundle
{
    Bundle()
    {
        // The plug-in reads and may create the user's preset folder.
        useTemporaryHome();
        auto* path = lilv_new_string(world, KARUN_LV2_DIR);
        // The search path has to be set before the world is loaded; otherwise lilv would look in
        // its default folders and could pick up an installed copy of the plug-in.
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
        lilv_world_load_all(world);
        auto* uri = lilv_new_uri(world, kPluginUri.c_str());
        // The plug-in belongs to the world and is not freed separately. It is null when the bundle
        // is not found, which the fixture checks before each test.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        // The parameters are described in the plug-in's data files, which lilv reads on demand.
        if (plugin != nullptr)
            lilv_world_load_resource(world, uri);
        lilv_node_free(uri);
    }

    ~Bundle() { lilv_world_free(world); }

    static Bundle& get()
    {
        // Built at first use, so the bundle is scanned once, and freed at process exit, after the
        // tests' instances are gone.
        static Bundle bundle;
        return bundle;
    }

    // Returns a new node that the caller must free, in most places by passing it to own().
    LilvNode* node(const std::string& uri) { return lilv_new_uri(world, uri.c_str()); }

    // Initialised before the constructor body runs, which already needs the world.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
};

using NodePtr = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;

// Takes ownership of a node. Null is allowed, since unique_ptr does not call its deleter then, so
// the result of a failed lookup can be passed straight in.
NodePtr own(LilvNode* n)
{
    return { n, &lilv_node_free };
}

std::string paramUri(const char* id)
{
    // The id "l1_tune" becomes the plug-in's URI followed by ":l1_tune"; run() strips the same
    // prefix to get the id back.
    return kPluginUri + ":" + id;
}

// A plug-in instance with its ports connected, as a host runs it: the host's view of every
// parameter starts at 0 and follows the patch:Set messages the plug-in sends.
class Instance
{
public:
    // If instantiation fails, the constructor stops early and the object stays empty. Callers must
    // check valid() before they use anything else.
    explicit Instance(Bundle& b) : bundle(b), urids(b.urids)
    {
        // The option carries a pointer to blockLength, not its value, which is why that is a
        // member and not a local variable.
        options[0] = { LV2_OPTIONS_INSTANCE,     0,           urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                       urids.map(LV2_ATOM__Int), &blockLength };
        // An all-zero entry ends the list, as LV2 requires.
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        instance = lilv_plugin_instantiate(bundle.plugin, kSampleRate, features);
        if (instance == nullptr)
            return;

        // With 0 as the start value, a parameter that is never reported shows up as a mismatch
        // unless its real value happens to be 0.
        for (const auto& row : paramSpecs())
            view[row.id] = 0.0f;

        const auto numPorts = lilv_plugin_get_num_ports(bundle.plugin);
        auto audio = own(bundle.node(LV2_CORE__AudioPort));
        auto atom = own(bundle.node(LV2_ATOM__AtomPort));
        auto input = own(bundle.node(LV2_CORE__InputPort));
        auto control = own(bundle.node(LV2_CORE__ControlPort));
        // Sized once before the loop, because the plug-in keeps the address of each element and
        // later growth would leave it with dangling pointers.
        controls.resize(numPorts, 0.0f);
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index(bundle.plugin, i);
            if (lilv_port_is_a(bundle.plugin, port, audio.get()))
            {
                // Growing the outer vector moves the channel vectors, but their sample storage
                // stays in place, so addresses connected earlier remain valid.
                outputs.emplace_back(static_cast<size_t>(kBlock), 0.0f);
                lilv_instance_connect_port(instance, i, outputs.back().data());
            }
            else if (lilv_port_is_a(bundle.plugin, port, atom.get()))
            {
                auto& buffer = lilv_port_is_a(bundle.plugin, port, input.get()) ? inBuffer : outBuffer;
                lilv_instance_connect_port(instance, i, buffer.data());
            }
            else if (lilv_port_is_a(bundle.plugin, port, control.get()))
            {
                // Stays null when the port declares no default; the control then starts at 0.
                LilvNode* def = nullptr;
                lilv_port_get_range(bundle.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
                lilv_instance_connect_port(instance, i, &controls[i]);
            }
        }
        lilv_instance_activate(instance);
        // Opens the first input sequence, so that events can be queued before the first run().
        clearInput();
    }

    ~Instance()
    {
        if (instance == nullptr)
            return;
        // LV2 requires an activated instance to be deactivated before it is freed.
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    bool valid() const { return instance != nullptr; }

    // Host to plug-in: one patch:Set of a parameter in its own units.
    void sendValue(const char* id, float value)
    {
        // An event is a time stamp followed by its atom; frame 0 places it at the first sample of
        // the next block. Nothing reaches the plug-in until run() is called.
        lv2_atom_forge_frame_time(&forge, 0);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, urids.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, urids.map(paramUri(id).c_str()));
        lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
        lv2_atom_forge_float(&forge, value);
        // Closes the object only. The surrounding sequence stays open for further events.
        lv2_atom_forge_pop(&forge, &frame);
        // A host knows what it has sent, so the view changes at once and does not depend on the
        // plug-in echoing the value.
        view[id] = value;
    }

    void sendNoteOn(uint8_t note)
    {
        // Note on, channel 1, velocity 100.
        const uint8_t bytes[3] = { 0x90, note, 100 };
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_atom(&forge, sizeof(bytes), urids.map(LV2_MIDI__MidiEvent));
        // The write also pads the three bytes to eight, which keeps the next event aligned.
        lv2_atom_forge_write(&forge, bytes, sizeof(bytes));
    }

    // One block; afterwards the host's view holds every value the plug-in reported.
    void run()
    {
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(outBuffer.data());
        // Before each run the output port must tell the plug-in how much room it has: a chunk
        // whose size is the buffer without its own header, here 65536 - 8 = 65528 bytes. The
        // plug-in overwrites this with its sequence, so it has to be set again for every block.
        out->atom.type = urids.map(LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t>(kAtomBufferBytes - sizeof(LV2_Atom));
        lilv_instance_run(instance, static_cast<uint32_t>(kBlock));
        // Starts an empty sequence, so the events just delivered are not delivered again in the
        // next block.
        clearInput();

        const LV2_URID patchSet = urids.map(LV2_PATCH__Set);
        const LV2_URID property = urids.map(LV2_PATCH__property);
        const LV2_URID value = urids.map(LV2_PATCH__value);
        const LV2_URID floatType = urids.map(LV2_ATOM__Float);
        const std::string prefix = kPluginUri + ":";
        // Holds the ids from the latest block only, while view accumulates over all blocks.
        reported.clear();
        LV2_ATOM_SEQUENCE_FOREACH(out, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            // The event must be known to be an object before its otype is read, so the order of
            // the two tests matters.
            if (!lv2_atom_forge_is_object_type(&forge, event->body.type) || object->body.otype != patchSet)
                continue;
            const LV2_Atom* key = nullptr;
            const LV2_Atom* number = nullptr;
            // Keys that the object lacks leave their pointers null; the final 0 ends the list of
            // queries.
            lv2_atom_object_get(object, property, &key, value, &number, 0);
            // Only float values are taken over. A parameter reported in another type keeps its old
            // value in the view and would surface as a mismatch.
            if (key == nullptr || number == nullptr || number->type != floatType)
                continue;
            const std::string uri = urids.unmap(reinterpret_cast<const LV2_Atom_URID*>(key)->body);
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the URI begins with the prefix.
            if (uri.rfind(prefix, 0) != 0)
                continue;
            const auto id = uri.substr(prefix.size());
            view[id] = reinterpret_cast<const LV2_Atom_Float*>(number)->body;
            reported.insert(id);
        }
    }

    // Applies a state (a preset or a saved state) through the plug-in's state interface.
    void restore(const LilvState* state) { lilv_state_restore(state, instance, nullptr, nullptr, 0, features); }

    LilvState* save()
    {
        // No callback for port values is passed, so the state holds just what the plug-in stores
        // through its state interface. The caller frees the result with lilv_state_free().
        return lilv_state_new_from_instance(bundle.plugin, instance, &urids.mapFeatureData, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                            features);
    }

    float peak() const
    {
        // Covers the latest block only, since every run writes to the same output buffers.
        float p = 0.0f;
        for (const auto& channel : outputs)
            for (float s : channel)
                p = std::max(p, std::abs(s));
        return p;
    }

    size_t numOutputs() const { return outputs.size(); }

    HostView view;
    std::set<std::string> reported;

private:
    void clearInput()
    {
        // Setting the buffer also drops any frames still open, so the previous sequence needs no
        // pop. The forge updates the size of the open sequence with every write, which keeps the
        // buffer readable at any time.
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(inBuffer.data()), kAtomBufferBytes);
        lv2_atom_forge_sequence_head(&forge, &inFrame, 0);
    }

    Bundle& bundle;
    UridMap& urids;
    int32_t blockLength = kBlock;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeatureData };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeatureData };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The list ends with a null pointer, as LV2 expects. It points to members of this object and
    // is used again when states are saved and restored.
    const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = nullptr;
    // Elements of 64 bits give the 8-byte alignment that atoms need; 65536 bytes make 8192
    // elements.
    std::vector<uint64_t> inBuffer = std::vector<uint64_t>(kAtomBufferBytes / sizeof(uint64_t));
    std::vector<uint64_t> outBuffer = std::vector<uint64_t>(kAtomBufferBytes / sizeof(uint64_t));
    // Initialising the forge maps the atom types through urids, so this member must be declared
    // after that reference.
    LV2_Atom_Forge forge = [this]
    {
        LV2_Atom_Forge f;
        lv2_atom_forge_init(&f, &urids.mapFeatureData);
        return f;
    }();
    LV2_Atom_Forge_Frame inFrame {};
    std::vector<std::vector<float>> outputs;
    std::vector<float> controls;
};

class Lv2Bundle : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use bundle.plugin
    // without checking it again.
    void SetUp() override { ASSERT_NE(bundle.plugin, nullptr) << kPluginUri << " not found in " << KARUN_LV2_DIR; }

    Bundle& bundle = Bundle::get();
};

std::string literal(const LilvNode* n)
{
    return n != nullptr ? lilv_node_as_string(n) : "";
}

// The LV2 unit of a value kept in that unit; "" for none.
std::string lv2UnitUri(StoredUnit unit)
{
    // Without a default label, compilers can warn when a new unit is not handled here.
    switch (unit)
    {
        case StoredUnit::Hertz:
            return LV2_UNITS__hz;
        case StoredUnit::Milliseconds:
            return LV2_UNITS__ms;
        case StoredUnit::Seconds:
            return LV2_UNITS__s;
        case StoredUnit::Semitones:
            return LV2_UNITS__semitone12TET;
        case StoredUnit::Degrees:
            return LV2_UNITS__degree;
        case StoredUnit::Decibels:
            return LV2_UNITS__db;
        case StoredUnit::None:
            return "";
    }
    return "";
}

TEST_F(Lv2Bundle, NamesItsMaintainerWithHomepageAndMailbox)
{
    auto name = own(lilv_plugin_get_author_name(bundle.plugin));
    auto mailbox = own(lilv_plugin_get_author_email(bundle.plugin));
    auto homepage = own(lilv_plugin_get_author_homepage(bundle.plugin));
    EXPECT_EQ(literal(name.get()), KARUN_AUTHOR);
    EXPECT_EQ(literal(mailbox.get()), std::string("mailto:") + KARUN_MAILBOX);
    EXPECT_EQ(literal(homepage.get()), KARUN_HOMEPAGE);
}

TEST_F(Lv2Bundle, DescribesEveryParameterOfTheTable)
{
    auto writable = own(bundle.node(LV2_PATCH__writable));
    auto* uri = bundle.node(kPluginUri);
    LilvNodes* listed = lilv_world_find_nodes(bundle.world, uri, writable.get(), nullptr);
    lilv_node_free(uri);
    // Together with the lookup of each row below, the equal count shows that the bundle lists no
    // parameter beyond those of the table.
    EXPECT_EQ(lilv_nodes_size(listed), static_cast<unsigned>(kNumParams));

    auto label = own(bundle.node(LILV_NS_RDFS "label"));
    auto minimum = own(bundle.node(LV2_CORE__minimum));
    auto maximum = own(bundle.node(LV2_CORE__maximum));
    auto def = own(bundle.node(LV2_CORE__default));
    auto scalePoint = own(bundle.node(LV2_CORE__scalePoint));
    auto unit = own(bundle.node(LV2_UNITS__unit));
    for (const auto& row : paramSpecs())
    {
        SCOPED_TRACE(row.id);
        auto param = own(bundle.node(paramUri(row.id)));
        EXPECT_TRUE(lilv_nodes_contains(listed, param.get()));
        const auto get = [&](const LilvNode* predicate)
        { return own(lilv_world_get(bundle.world, param.get(), predicate, nullptr)); };
        EXPECT_EQ(literal(get(label.get()).get()), row.name);
        // A host names a control by its symbol (without one, lilv derives it from the whole URI).
        EXPECT_EQ(literal(own(lilv_world_get_symbol(bundle.world, param.get())).get()), row.id);
        EXPECT_EQ(literal(get(unit.get()).get()), lv2UnitUri(storedUnit(row)));
        // The data may write a number as an integer or as a decimal, and both are accepted. A
        // missing or non-numeric value becomes NaN, which equals nothing and so fails the
        // comparison.
        const auto number = [&](const LilvNode* predicate)
        {
            auto n = get(predicate);
            return n != nullptr && lilv_node_is_float(n.get()) ? lilv_node_as_float(n.get())
                   : n != nullptr && lilv_node_is_int(n.get()) ? static_cast<float>(lilv_node_as_int(n.get()))
                                                               : std::nanf("");
        };
        EXPECT_FLOAT_EQ(number(minimum.get()), row.min);
        EXPECT_FLOAT_EQ(number(maximum.get()), row.max);
        EXPECT_FLOAT_EQ(number(def.get()), row.def);

        if (row.kind == ParamKind::Choice)
        {
            // The choices, in order: each scale point's label at its value.
            std::map<int, std::string> points;
            // lilv promises no useful order for the scale points, so the map sorts them by value.
            // Labels A at 0 and B at 1 join to "A|B", the form in which the table keeps its
            // choices.
            LilvNodes* found = lilv_world_find_nodes(bundle.world, param.get(), scalePoint.get(), nullptr);
            auto value = own(bundle.node(LILV_NS_RDF "value"));
            LILV_FOREACH(nodes, i, found)
            {
                const auto* point = lilv_nodes_get(found, i);
                auto v = own(lilv_world_get(bundle.world, point, value.get(), nullptr));
                auto l = own(lilv_world_get(bundle.world, point, label.get(), nullptr));
                points[static_cast<int>(std::lround(lilv_node_as_float(v.get())))] = literal(l.get());
            }
            lilv_nodes_free(found);
            std::string joined;
            for (const auto& [index, text] : points)
                joined += (joined.empty() ? "" : "|") + text;
            EXPECT_EQ(joined, row.choices);
        }
    }
    // Freed only now because the loop above looks up every parameter in it.
    lilv_nodes_free(listed);
}

TEST_F(Lv2Bundle, ListsTheFactoryPresetsOnly)
{
    // A multiset keeps duplicates, so a preset listed twice is noticed, while two presets with the
    // same label are still allowed if the bank has both.
    std::multiset<std::string> expected;
    for (const auto& p : buildFactoryBank())
        expected.insert(p.category + " / " + p.name);

    auto presetClass = own(bundle.node(LV2_PRESETS__Preset));
    auto label = own(bundle.node(LILV_NS_RDFS "label"));
    LilvNodes* presets = lilv_plugin_get_related(bundle.plugin, presetClass.get());
    std::multiset<std::string> listed;
    LILV_FOREACH(nodes, i, presets)
    {
        auto name = own(lilv_world_get(bundle.world, lilv_nodes_get(presets, i), label.get(), nullptr));
        listed.insert(literal(name.get()));
    }
    lilv_nodes_free(presets);

    EXPECT_EQ(expected.size(), static_cast<size_t>(kNumFactoryPresets));
    EXPECT_EQ(listed, expected);
}

TEST_F(Lv2Bundle, PlaysANoteIntoTwoOutputs)
{
    Instance plugin(bundle);
    ASSERT_TRUE(plugin.valid());
    EXPECT_EQ(plugin.numOutputs(), 2u);
    // The note starts at sample 0, so the sound has to rise above 0.01 (-40 dBFS) within one block
    // of 512 samples, about 10.7 ms.
    plugin.sendNoteOn(36);
    plugin.run();
    EXPECT_GT(plugin.peak(), 0.01f);
}

// A host shows and automates what the plug-in reports; whatever the plug-in never reports stays
// at the host's own guess (0 in Ardour). It must see the real values at every point.
TEST_F(Lv2Bundle, HostSeesRealValuesFromInstantiationOn)
{
    Instance plugin(bundle);
    ASSERT_TRUE(plugin.valid());
    // Values travel as messages in the output of a block, so the view can be right only after one
    // run. A new instance is expected to start on program 0.
    plugin.run();
    EXPECT_EQ(mismatches(plugin.view, presetValues(0)), "") << "after instantiation";
}

TEST_F(Lv2Bundle, HostSeesRealValuesAfterProgramChangesAndStateRestores)
{
    Instance plugin(bundle);
    ASSERT_TRUE(plugin.valid());
    plugin.run();

    // A program change through one of the bundle's presets.
    constexpr int kProgram = 37;
    // Preset URIs count from 1 and the bank from 0, so program 37 is the bundle's ":preset38".
    auto presetUri = own(bundle.node(kPluginUri + ":preset" + std::to_string(kProgram + 1)));
    LilvState* preset = lilv_state_new_from_world(bundle.world, &bundle.urids.mapFeatureData, presetUri.get());
    ASSERT_NE(preset, nullptr);
    plugin.restore(preset);
    plugin.run();
    EXPECT_EQ(mismatches(plugin.view, presetValues(kProgram)), "") << "after the program change";

    // The host edits a few values and saves; a different program follows, then the saved state.
    plugin.sendValue("l1_tune", 61.0f);
    plugin.sendValue("od_mode", 2.0f);
    plugin.sendValue("l2_mute", 1.0f);
    // Delivers the three edits to the plug-in; saving before this run would store the state
    // without them.
    plugin.run();
    const HostView saved = plugin.view;
    LilvState* state = plugin.save();
    ASSERT_NE(state, nullptr);
    // Moves the values away from the saved ones first; without this step a restore that did
    // nothing would pass the check below.
    plugin.restore(preset);
    plugin.run();
    plugin.restore(state);
    plugin.run();
    EXPECT_EQ(mismatches(plugin.view, saved), "") << "after restoring the saved state";

    // A project reopened: a new instance restores the same state before its first block.
    Instance reopened(bundle);
    ASSERT_TRUE(reopened.valid());
    // The new view is still all zeros here, so the single block that follows has to report every
    // saved value that is not 0.
    reopened.restore(state);
    reopened.run();
    EXPECT_EQ(mismatches(reopened.view, saved), "") << "after restoring into a new instance";

    lilv_state_free(state);
    lilv_state_free(preset);
}
} // namespace
