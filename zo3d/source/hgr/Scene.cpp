/*
 * Loads a scene from a binary file and manages the resulting node tree. The constructor reads the
 * whole file into memory and parses fixed sections, each preceded by a check id: textures with
 * materials, primitives, meshes, cameras, lights, dummies, lines, plain nodes and animations. The
 * node sections only collect nodes, names and parent indices into a Loading record. Linking, bone
 * binding, light assignment and user properties follow once every node exists. A copy redirects
 * mesh bones and lights to the copied nodes, and the other methods walk the tree in pre-order for
 * bounds, animation, merging and printing.
 */
#include <hgr/Scene.h>

#include <gr/BaseTexture.h>
#include <gr/Context.h>
#include <gr/CubeTexture.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Dummy.h>
#include <hgr/LightSorter.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/ParticleSystem.h>
#include <hgr/SceneInputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/DataCorruptedException.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <io/PropertyParser.h>
#include <lang/Debug.h>

#include <string>
#include <unordered_map>

namespace hgr {

namespace {

// The largest finite float, so the first corner in getBoundBox replaces both starting extremes.
const float FLOAT_MAX = 3.4028235e38f;
// Each section's check id is one more than the one before it, starting from this value.
const int FIRST_CHECK_ID = 0x12345600;
const float PI = 3.1415927f;
const int MAX_LINES = 100000;

// The smallest encoding of each record, to bound counts by the bytes left.
const int NODE_BYTES = 2 + 48 + 4 + 4;
const int TEXTURE_BYTES = 2 + 4;
const int MATERIAL_BYTES = 2 + 2 + 4 + 1 + 1 + 1;
const int PRIMITIVE_BYTES = 2 + 2 + 1 + 2 + 2 + 1;
const int MESH_BYTES = NODE_BYTES + 4 + 4;
const int CAMERA_BYTES = NODE_BYTES + 3 * 4;
const int LIGHT_BYTES = NODE_BYTES + 12 + 6 * 4 + 1;
const int DUMMY_BYTES = NODE_BYTES + 2 * 12;
const int LINES_BYTES = NODE_BYTES + 2 * 4;
// An int node index followed by a 3x4 float matrix, the two values readMeshes reads for each bone.
const int BONE_BYTES = 4 + 48;
const int ANIMATION_BYTES = 2 + 4 + 3 * 4;

// Every format error in the loader ends here as a DataCorruptedException.
[[noreturn]] void corrupted(const lang::Format& message) {
    lang::throwError(io::DataCorruptedException(message));
}

/** The folder a path argument names: the scene file's own for an empty one. */
lang::String folderOf(const lang::String& path, const lang::String& filename) {
    return path.length() == 0 ? io::PathName(filename).parent().toString() : path;
}

// The classes that getBoundBox treats as visuals and casts to Visual.
bool isVisualClass(Node::NodeClassId id) {
    return id == Node::NODE_LINES || id == Node::NODE_MESH || id == Node::NODE_VISUAL ||
           id == Node::NODE_PARTICLESYSTEM;
}

typedef std::unordered_map<const Node*, Node*> NodeCopies;

/**
 * Pairs every node of source's subtree with its node in copy. A child whose
 * clone was null has no copy; the next copied child is matched by class and name.
 */
void mapCopies(const Node* source, Node* copy, NodeCopies& copies) {
    // Walks both sibling lists in step: a source child that does not match the current copied
    // child is skipped, and the copy only advances on a match. If A, B, C were copied as A, C,
    // then B meets C, is skipped, and stays unmapped.
    copies[source] = copy;
    Node* copied = copy->firstChild();
    for (const Node* child = source->firstChild(); child && copied; child = child->nextSibling()) {
        if (child->classId() != copied->classId() || child->name() != copied->name())
            continue;
        mapCopies(child, copied, copies);
        copied = copied->nextSibling();
    }
}

} // namespace

/** What the loader reads before the nodes are linked. */
struct Scene::Loading {
    gr::Context* context;
    ResourceManager* resources;
    lang::String filename;
    lang::String texturePath;
    lang::String shaderPath;
    lang::String shaderFolder;
    lang::String textureFolder;
    lang::String particleFolder;
    SceneInputStream* in;
    // Filled in file order, and later sections index into these arrays by position, so materials
    // name earlier textures and primitives name earlier materials.
    lang::Array<lang::Ptr<gr::BaseTexture>> textures;
    lang::Array<lang::Ptr<gr::Shader>> materials;
    lang::Array<lang::Ptr<gr::Primitive>> primitives;
    // nodes, names and parents are parallel arrays in read order across all node sections. A
    // parent index refers to this order, and a negative one means the scene itself.
    lang::Array<lang::Ptr<Node>> nodes;
    lang::Array<lang::String> names;
    lang::Array<int> parents;
    // One entry per mesh read, with or without bones; its count tells how many consecutive
    // meshBones entries belong to that mesh.
    lang::Array<MeshBoneCount> meshBoneCounts;
    lang::Array<MeshBone> meshBones;

    // Reads a record count and has the stream bound it by the bytes left, using each record's
    // smallest encoding.
    int count(const char* what, int bytesEach) { return in->readCount(filename, what, bytesEach); }
};

// Defaults: no fog, white, from 0 to 1000.
Scene::Scene() : m_fogColor(1, 1, 1), m_fogStart(0.f), m_fogEnd(1000.f), m_fogType(FOG_NONE) {
    setClassId(NODE_SCENE);
}

Scene::Scene(gr::Context* context, const lang::String& filename, ResourceManager* resources,
             const lang::String& texturePath, const lang::String& shaderPath, const lang::String& particlePath)
    : Scene() {
    setName(filename);
    Loading load;
    load.context = context;
    // A null manager falls back to the context's default one.
    load.resources = resources ? resources : DefaultResourceManager::get(context);
    load.filename = filename;
    load.texturePath = texturePath;
    load.shaderPath = shaderPath;

    io::FileInputStream file(filename);
    // The file is copied into memory in one read and parsed from there; a short read throws before
    // any parsing starts.
    const int size = file.available();
    io::ByteArrayInputStream bytes(nullptr, size);
    if (file.read(bytes.data(), size) != size)
        lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", file.toString())));
    SceneInputStream in(&bytes);
    load.in = &in;
    // Scene files are written per platform, and a file for any other platform than the context's
    // is refused.
    if (in.platform() != context->platform())
        corrupted(lang::Format("Cannot load scene file {0}, invalid platform (file:{1}, current:{2})", filename,
                               gr::Context::getString(in.platform()), context->platformString()));

    load.shaderFolder = folderOf(shaderPath, filename);
    load.textureFolder = folderOf(texturePath, filename);
    load.particleFolder = folderOf(particlePath, filename);

    // The header holds the fog type as an unsigned byte, then start, end and colour, all before
    // the first section.
    const int fogType = in.readByte() & 0xFF;
    const float fogStart = in.readFloat();
    const float fogEnd = in.readFloat();
    setFog(FogType(fogType), fogStart, fogEnd, in.readFloat3());

    // Order matters. Nodes are linked only after every section has been read. Light assignment
    // uses world positions, which need the links. User properties may link particle systems under
    // nodes that are already finished.
    readSections(load);
    linkNodes(load);
    bindBones(load);
    assignLights(load);
    // Runs only when the file carried a user property set.
    if (m_userProperties)
        applyUserProperties(load);
}

Scene::Scene(const Scene& other)
    : Node(other), m_transformAnimations(other.m_transformAnimations), m_userProperties(other.m_userProperties),
      m_fogColor(other.m_fogColor), m_fogStart(other.m_fogStart), m_fogEnd(other.m_fogEnd),
      m_fogType(other.m_fogType) {
    // Mesh bone and light pointers that name nodes of other are redirected here to the matching
    // nodes of this copy.
    pointMeshesAtCopies(other);
}

// Pointers to nodes outside source's subtree, or to source nodes that have no copy, are left as
// they are.
void Scene::pointMeshesAtCopies(const Scene& source) {
    NodeCopies copies;
    mapCopies(&source, this, copies);
    for (Node* node = this; node; node = node->next(this)) {
        if (node->classId() != NODE_MESH)
            continue;
        Mesh* mesh = static_cast<Mesh*>(node);
        for (int i = 0; i < mesh->bones(); ++i) {
            const auto copy = copies.find(mesh->getBone(i));
            if (copy != copies.end())
                mesh->setBone(i, copy->second);
        }
        for (int i = 0; i < mesh->lights(); ++i) {
            const auto copy = copies.find(mesh->getLight(i));
            if (copy != copies.end())
                mesh->setLight(i, static_cast<Light*>(copy->second));
        }
    }
}

Node* Scene::clone() const {
    return new Scene(*this);
}

void Scene::setFog(FogType type, float start, float end, const math::float3& color) {
    m_fogType = type;
    m_fogStart = start;
    m_fogEnd = end;
    m_fogColor = color;
}

void Scene::readNode(SceneInputStream& in, Node* node, lang::Array<int>& parents, lang::Array<lang::String>& names,
                     lang::Array<lang::Ptr<Node>>& nodes) {
    int parent = -1;
    // The parent is kept only as an index here; linkNodes turns it into a link once every node
    // exists.
    in.readNode(node, &parent);
    names.add(node->name());
    parents.add(parent);
    nodes.add(node);
}

void Scene::readId(SceneInputStream& in, int& id) {
    // Each check id must equal the expected value, which then goes up by one. Textures expect
    // FIRST_CHECK_ID, primitives FIRST_CHECK_ID + 1, and the user property set FIRST_CHECK_ID + 9.
    const int value = in.readInt();
    if (value != id)
        corrupted(lang::Format("Failed to load scene file \"{0}\", check id was {1,x} but should be {2,x}",
                               in.toString(), value, id));
    ++id;
}

void Scene::readSections(Loading& load) {
    int id = FIRST_CHECK_ID;
    // Read in this order; materials have no id of their own because readTextures reads them right
    // after the textures.
    void (Scene::*const sections[])(Loading&) = {&Scene::readTextures, &Scene::readPrimitives, &Scene::readMeshes,
                                                 &Scene::readCameras,  &Scene::readLights,     &Scene::readDummies,
                                                 &Scene::readLines,    &Scene::readPlainNodes, &Scene::readAnimations};
    for (auto section : sections) {
        readId(*load.in, id);
        (this->*section)(load);
    }
    readId(*load.in, id);
    m_userProperties = load.in->readUserPropertySet();
}

void Scene::readTextures(Loading& load) {
    SceneInputStream& in = *load.in;
    // Each path is joined to the texture folder; type 0 loads a 2D texture, type 1 a cube texture,
    // and any other type throws.
    const int textures = load.count("texture", TEXTURE_BYTES);
    for (int i = 0; i < textures; ++i) {
        const lang::String path = io::PathName(load.textureFolder, in.readUTF()).toString();
        const int type = in.readInt();
        if (type == 0)
            load.textures.add(load.resources->getTexture(path));
        else if (type == 1)
            load.textures.add(load.resources->getCubeTexture(path));
        else
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid texture type (\"{1}\" type was {2})",
                                   load.filename, path, type));
    }
    readMaterials(load);
}

void Scene::readMaterials(Loading& load) {
    SceneInputStream& in = *load.in;
    // Each material loads its shader with the record's flags, then sets texture, vector and scalar
    // parameters; each list is prefixed by an unsigned byte count of 0 to 255.
    const int materials = load.count("material", MATERIAL_BYTES);
    for (int i = 0; i < materials; ++i) {
        const lang::String name = in.readUTF();
        const lang::String file = in.readUTF();
        const int flags = in.readInt();
        lang::Ptr<gr::Shader> shader = load.resources->getShader(io::PathName(load.shaderFolder, file).toString(), flags);
        shader->setName(name);
        const int textureParameters = in.readByte() & 0xFF;
        for (int k = 0; k < textureParameters; ++k) {
            const lang::String parameter = in.readUTF();
            const int texture = in.readShort();
            // The index must name a texture already read above.
            if (texture < 0 || texture >= load.textures.size())
                corrupted(lang::Format("Failed to load scene \"{0}\". Invalid texture index ({1}) in material \"{2}\"",
                                       load.filename, texture, name));
            shader->setTexture(parameter.c_str(), load.textures[texture]);
        }
        const int vectorParameters = in.readByte() & 0xFF;
        for (int k = 0; k < vectorParameters; ++k) {
            const lang::String parameter = in.readUTF();
            shader->setVector(parameter.c_str(), in.readFloat4());
        }
        const int scalarParameters = in.readByte() & 0xFF;
        for (int k = 0; k < scalarParameters; ++k) {
            const lang::String parameter = in.readUTF();
            shader->setFloat(parameter.c_str(), in.readFloat());
        }
        load.materials.add(shader);
    }
}

void Scene::readPrimitives(Loading& load) {
    const int primitives = load.count("primitive", PRIMITIVE_BYTES);
    for (int i = 0; i < primitives; ++i) {
        int material = 0;
        lang::Ptr<gr::Primitive> primitive = load.in->readPrimitive(load.context, &material);
        // Materials were read with the textures, so the index must name one of them.
        if (material < 0 || material >= load.materials.size())
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid material index ({1}), maximum is {2}.",
                                   load.filename, material, load.materials.size()));
        primitive->setShader(load.materials[material]);
        load.primitives.add(primitive);
    }
}

void Scene::readMeshes(Loading& load) {
    SceneInputStream& in = *load.in;
    const int meshes = load.count("mesh", MESH_BYTES);
    for (int i = 0; i < meshes; ++i) {
        lang::Ptr<Mesh> mesh = new Mesh;
        readNode(in, mesh, load.parents, load.names, load.nodes);
        // Bone records hold node indices that may point into later sections, so they are stored
        // here and bound in bindBones once all nodes exist.
        const int primitives = load.count("primitive index", 4);
        for (int k = 0; k < primitives; ++k) {
            const int index = in.readInt();
            if (index < 0 || index >= load.primitives.size())
                corrupted(lang::Format("Failed to load scene \"{0}\". Invalid primitive index ({1}) in primitive {2}.",
                                       load.filename, index, i));
            mesh->addPrimitive(load.primitives[index]);
        }
        const int bones = load.count("bone", BONE_BYTES);
        for (int k = 0; k < bones; ++k) {
            const int node = in.readInt();
            load.meshBones.add({node, in.readFloat3x4()});
        }
        load.meshBoneCounts.add({mesh, bones});
        // The bound is computed only after all primitives have been added.
        mesh->computeBound();
    }
}

void Scene::readCameras(Loading& load) {
    SceneInputStream& in = *load.in;
    const int cameras = load.count("camera", CAMERA_BYTES);
    for (int i = 0; i < cameras; ++i) {
        lang::Ptr<Camera> camera = new Camera;
        readNode(in, camera, load.parents, load.names, load.nodes);
        const float front = in.readFloat();
        const float back = in.readFloat();
        const float fov = in.readFloat();
        // Written so that NaN fails too.
        if (!(front >= 0.0001f && back >= front && back <= 1e9f))
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid front/back plane ({1}/{2}) in \"{3}\".",
                                   load.filename, front, back, camera->name()));
        // The field of view must lie within a fixed range, tested in negated form so NaN fails as
        // well.
        if (!(fov >= 0.02617994f && fov <= 3.1241393f))
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid horizontal field-of-view ({1}) in \"{2}\".",
                                   load.filename, fov, camera->name()));
        camera->setFront(front);
        camera->setBack(back);
        camera->setHorizontalFov(fov);
    }
}

void Scene::readLights(Loading& load) {
    SceneInputStream& in = *load.in;
    const int lights = load.count("light", LIGHT_BYTES);
    for (int i = 0; i < lights; ++i) {
        lang::Ptr<Light> light = new Light;
        readNode(in, light, load.parents, load.names, load.nodes);
        light->setColor(in.readFloat3());
        in.readFloat();
        in.readFloat();
        light->setFarAttenStart(in.readFloat());
        light->setFarAttenEnd(in.readFloat());
        const float inner = in.readFloat();
        // Cone angles must lie in 0..PI, tested in negated form so NaN fails too.
        if (!(inner >= 0.f && inner <= PI))
            corrupted(lang::Format("Failed to load scene \"{0}\". Light inner cone ({1}) invalid in object \"{2}\".",
                                   load.filename, inner, light->name()));
        const float outer = in.readFloat();
        if (!(outer >= 0.f && outer <= PI))
            corrupted(lang::Format("Failed to load scene \"{0}\". Light outer cone ({1}) invalid in object \"{2}\".",
                                   load.filename, outer, light->name()));
        const int type = in.readByte() & 0xFF;
        // The type byte must lie between TYPE_1 and TYPE_SPOT inclusive before it is cast to
        // Light::Type.
        if (type < Light::TYPE_1 || type > Light::TYPE_SPOT)
            corrupted(lang::Format("Failed to load scene \"{0}\". Light type ({1}) invalid in object \"{2}\".",
                                   load.filename, type, light->name()));
        light->setInnerCone(inner);
        light->setOuterCone(outer);
        light->setType(Light::Type(type));
    }
}

void Scene::readDummies(Loading& load) {
    SceneInputStream& in = *load.in;
    const int dummies = load.count("dummy", DUMMY_BYTES);
    for (int i = 0; i < dummies; ++i) {
        lang::Ptr<Dummy> dummy = new Dummy;
        readNode(in, dummy, load.parents, load.names, load.nodes);
        const math::float3 min = in.readFloat3();
        // min is read in its own statement because C++ leaves the order of argument evaluation
        // unspecified, and reading both values in one call could swap them; lines and paths below
        // use the same pattern.
        dummy->setBox(min, in.readFloat3());
    }
}

void Scene::readLines(Loading& load) {
    SceneInputStream& in = *load.in;
    const int sets = load.count("line set", LINES_BYTES);
    // Taken from the materials' folder, so the working directory never decides.
    const lang::String shader = io::PathName(load.shaderFolder, "lines-alpha").toString();
    for (int i = 0; i < sets; ++i) {
        lang::Ptr<Lines> lines = new Lines(load.context, shader);
        readNode(in, lines, load.parents, load.names, load.nodes);
        const int count = in.readInt();
        const int paths = in.readInt();
        // Each count is capped at MAX_LINES, and a set may not have more paths than lines.
        if (count < 0 || paths < 0 || count > MAX_LINES || paths > MAX_LINES || paths > count)
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid line/path count ({1}/{2})", load.filename,
                                   count, paths));
        // Each line is two float3 values (24 bytes) and each path two ints (8 bytes), so 10 lines
        // and 2 paths need 256 bytes. The 64-bit product cannot overflow.
        in.requireBytes(int64_t(count) * 24 + int64_t(paths) * 8, 1);
        lines->reserve(count, paths);
        const math::float4 white(1, 1, 1, 1);
        for (int k = 0; k < count; ++k) {
            const math::float3 start = in.readFloat3();
            lines->addLine(start, in.readFloat3(), white);
        }
        for (int k = 0; k < paths; ++k) {
            const int first = in.readInt();
            lines->addPath(first, in.readInt());
        }
        lines->computeBound();
    }
}

void Scene::readPlainNodes(Loading& load) {
    const int nodes = load.count("node", NODE_BYTES);
    for (int i = 0; i < nodes; ++i) {
        // Held before the read, so a short record frees it.
        lang::Ptr<Node> node = new Node;
        readNode(*load.in, node, load.parents, load.names, load.nodes);
    }
}

void Scene::readAnimations(Loading& load) {
    SceneInputStream& in = *load.in;
    const int animations = load.count("transform animation", ANIMATION_BYTES);
    const int nodes = load.nodes.size();
    // Animations must be absent, or the scene must have no nodes, or there must be exactly one
    // animation per node: 3 nodes with 2 animations throws.
    if (animations > 0 && nodes > 0 && animations != nodes)
        corrupted(lang::Format("Failed to load scene \"{0}\". Transform animation count ({1}) does not match node "
                               "count ({2}).",
                               load.filename, animations, nodes));
    m_transformAnimations = new TransformAnimationSet(animations);
    for (int i = 0; i < animations; ++i) {
        const lang::String name = in.readUTF();
        // When nodes exist, animation i must carry the name of node i in read order.
        if (nodes > 0 && name != load.names[i])
            corrupted(lang::Format("Failed to load scene \"{0}\". Transform animation ({1}) does not match node name "
                                   "({2}).",
                                   load.filename, name, load.names[i]));
        m_transformAnimations->put(name, in.readTransformAnimation());
    }
}

void Scene::linkNodes(Loading& load) {
    const int count = load.nodes.size();
    for (int i = 0; i < count; ++i) {
        // A negative parent means the scene root; an index past the last node is refused.
        if (load.parents[i] >= count)
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid node parent index ({1}) in \"{2}\".",
                                   load.filename, load.parents[i], load.names[i]));
    }
    // Levels below the scene (1 for its children); 0 unknown. A chain is
    // followed up to a known level, so every node is visited about once.
    lang::Array<int> level;
    level.resize(count, 0);
    lang::Array<int> chain;
    for (int i = 0; i < count; ++i) {
        chain.clear();
        int j = i;
        // Follows parents upward from i, marking each unvisited node -1, until it reaches the root
        // or a node that already has a level. Parents [-1, 0, 1] give levels 1, 2, 3. Parents [1,
        // 0] put 0 and 1 in the chain, then meet 0 still marked -1, and a cycle throws.
        for (; j >= 0 && level[j] == 0; j = load.parents[j]) {
            level[j] = -1;
            chain.add(j);
        }
        if (j >= 0 && level[j] < 0)
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid node parent index ({1}) in \"{2}\".",
                                   load.filename, load.parents[j], load.names[j]));
        // Levels are assigned from the top of the chain down, and each one is bounded by
        // MAX_DEPTH.
        int next = j < 0 ? 1 : level[j] + 1;
        for (int k = chain.size() - 1; k >= 0; --k, ++next) {
            if (next > MAX_DEPTH)
                corrupted(lang::Format("Failed to load scene \"{0}\". Node hierarchy deeper than 1024 levels at \"{1}\".",
                                       load.filename, load.names[chain[k]]));
            level[chain[k]] = next;
        }
    }
    // Linking starts only after every parent index has passed, so a corrupt hierarchy throws
    // before any node is attached.
    for (int i = 0; i < count; ++i) {
        const int parent = load.parents[i];
        load.nodes[i]->linkTo(parent < 0 ? static_cast<Node*>(this) : load.nodes[parent].ptr());
    }
}

void Scene::bindBones(Loading& load) {
    int next = 0;
    // meshBones is one flat list, and next walks it so each mesh takes the run of entries its
    // count gives.
    for (const MeshBoneCount& entry : load.meshBoneCounts) {
        for (int k = 0; k < entry.bones; ++k, ++next) {
            const MeshBone& bone = load.meshBones[next];
            if (bone.node < 0 || bone.node >= load.nodes.size())
                corrupted(lang::Format("Failed to load scene \"{0}\". Invalid bone index ({1}) in \"{2}\".",
                                       load.filename, bone.node, entry.mesh->name()));
            entry.mesh->addBone(load.nodes[bone.node], bone.transform);
        }
        if (entry.bones == 0)
            continue;
        // Meshes index their bone matrices with these bytes.
        for (int p = 0; p < entry.mesh->primitives(); ++p) {
            const gr::Primitive* primitive = entry.mesh->getPrimitive(p);
            for (int b = 0; b < primitive->usedBones(); ++b) {
                const int used = primitive->usedBoneArray()[b];
                if (used >= entry.bones)
                    corrupted(lang::Format("Failed to load scene \"{0}\". Invalid bone index ({1}) in \"{2}\".",
                                           load.filename, used, entry.mesh->name()));
            }
        }
    }
}

void Scene::assignLights(Loading& load) {
    LightSorter lights;
    lights.collectLights(this);
    // With no lights in the scene, meshes get none.
    if (lights.lightCount() == 0)
        return;
    // meshBoneCounts holds one entry per mesh, so every mesh gets the first light returned for the
    // world-space centre of its bounding box.
    for (const MeshBoneCount& entry : load.meshBoneCounts) {
        Mesh* mesh = entry.mesh;
        const math::float3 centre = mesh->worldTransform().transform((mesh->boundBoxMin() + mesh->boundBoxMax()) * .5f);
        mesh->addLight(lights.getLightsByDistance(centre, 8)[0]);
    }
}

void Scene::applyUserProperties(Loading& load) {
    io::PropertyParser parser;
    // Pre-order walk in which each node's user properties are parsed under its own name.
    for (Node* node = this; node;) {
        parser.reset(m_userProperties->get(node->name()), node->name());
        if (node->classId() == NODE_MESH) {
            auto* mesh = static_cast<Mesh*>(node);
            if (parser.hasKey("perspectivecorrection")) {
                const float value = parser.getFloat("perspectivecorrection");
                // Truncated toward zero, the level must lie in 0..100.
                if (!(value > -1.f && value < 101.f))
                    corrupted(lang::Format("Failed parse PerspectiveCorrection=<level 0-100> User Property field from "
                                           "object \"{0}\" in scene \"{1}\"",
                                           mesh->name(), name()));
                for (int i = 0; i < mesh->primitives(); ++i)
                    mesh->getPrimitive(i)->setPerspectiveCorrection(int(value));
            }
            if (parser.hasKey("billboard"))
                mesh->setBillBoard(true);
        }
        // time sets the delay of a particle system inserted under this node; without it the delay
        // is 0.
        const float delay = parser.hasKey("time") ? parser.getFloat("time") : 0.f;
        Node* inserted = nullptr;
        if (parser.hasKey("particle")) {
            // The particle name is joined to the particle folder and given a .prs extension, so
            // "smoke" becomes smoke.prs in that folder.
            const lang::String path =
                io::PathName(load.particleFolder, parser.getString("particle")).toString() + ".prs";
            ParticleSystem* system = load.resources->getParticleSystem(path, load.texturePath, load.shaderPath);
            system->setDelay(delay);
            system->linkTo(node);
            inserted = system;
        }
        node = node->next(this);
        // An inserted system's own name must not insert another under it.
        if (node && node == inserted) {
            // Climbs until some ancestor has a next sibling and continues from there, so the whole
            // inserted subtree is passed over; reaching the scene ends the walk.
            while (node != this && !node->nextSibling())
                node = node->parent();
            node = node == this ? nullptr : node->nextSibling();
        }
    }
}

void Scene::getBoundBox(math::float3* min, math::float3* max) const {
    // Starts inverted so that any corner replaces both extremes; if nothing contributes, lo.x
    // stays above hi.x and the box is reported as all zeros.
    math::float3 lo(FLOAT_MAX, FLOAT_MAX, FLOAT_MAX);
    math::float3 hi(-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX);
    // Bounds are gathered in the scene's own space rather than in world space.
    const math::float3x4 sceneInverse = worldTransform().inverse();
    for (const Node* node = this; node; node = node->next(this)) {
        if (!isVisualClass(node->classId()))
            continue;
        const auto* visual = static_cast<const Visual*>(node);
        // Visuals with bounds already in world space, or with the maximum radius, are left out.
        if (visual->boundInWorldSpace() || visual->boundRadius() == Visual::MAX_BOUND)
            continue;
        const math::float3x4 tm = sceneInverse * visual->worldTransform();
        const math::float3& a = visual->boundBoxMin();
        const math::float3& b = visual->boundBoxMax();
        // The three low bits of corner choose min or max on each axis: corner 5, binary 101, is
        // (b.x, a.y, b.z).
        for (int corner = 0; corner < 8; ++corner) {
            const math::float3 p =
                tm.transform(math::float3(corner & 1 ? b.x : a.x, corner & 2 ? b.y : a.y, corner & 4 ? b.z : a.z));
            lo = math::float3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = math::float3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    if (lo.x > hi.x)
        lo = hi = math::float3(0, 0, 0);
    *min = lo;
    *max = hi;
}

void Scene::removeLightsAndCameras() {
    for (Node* node = this; node;) {
        // The successor is taken before any unlink, so the walk continues from where the removed
        // node was.
        Node* following = node->next(this);
        const NodeClassId id = node->classId();
        // Only lights and cameras without children are removed, so no other node loses its parent.
        if ((id == NODE_LIGHT || id == NODE_CAMERA) && !node->firstChild())
            node->unlink();
        node = following;
    }
}

void Scene::merge(Scene* other) {
    if (other == this)
        return;
    while (Node* child = other->firstChild()) {
        // keep holds a reference across the unlink and relink, so a child held only by its old
        // parent stays alive.
        lang::Ptr<Node> keep = child;
        child->unlink();
        child->linkTo(this);
    }
    // Animation sets are merged when both scenes have one; otherwise this scene takes other's set.
    if (m_transformAnimations && other->m_transformAnimations)
        m_transformAnimations->merge(*other->m_transformAnimations);
    else if (other->m_transformAnimations)
        m_transformAnimations = other->m_transformAnimations;
}

void Scene::applyAnimations(float time, float dt) {
    if (m_transformAnimations) {
        for (Node* node = this; node; node = node->next(this)) {
            // A node's animation is found by its name, and nodes without one keep their transform;
            // all transforms are set before any particle system is updated with dt.
            if (TransformAnimation* anim = m_transformAnimations->get(node->name())) {
                math::float3x4 tm;
                anim->eval(time, &tm);
                node->setTransform(tm);
            }
        }
    }
    for (Node* node = this; node; node = node->next(this)) {
        if (node->classId() == NODE_PARTICLESYSTEM)
            static_cast<ParticleSystem*>(node)->update(dt);
    }
}

Camera* Scene::camera() {
    for (Node* node = this; node; node = node->next(this)) {
        if (node->classId() == NODE_CAMERA)
            return static_cast<Camera*>(node);
    }
    // With no camera in the tree, a default one is created and linked under the scene, so the
    // result is never null.
    Camera* camera = new Camera;
    camera->linkTo(this);
    return camera;
}

void Scene::printHierarchy() const {
    Node::printHierarchy();
    if (!m_userProperties)
        return;
    // A line of 57 dashes separates the node hierarchy from each node's user properties.
    lang::Debug::printf("%s\n", std::string(57, '-').c_str());
    for (const Node* node = this; node; node = node->next(this)) {
        lang::Debug::printf("%s:\n", node->name().c_str());
        lang::Debug::printf("  %s\n", m_userProperties->get(node->name()).c_str());
    }
}

} // namespace hgr
