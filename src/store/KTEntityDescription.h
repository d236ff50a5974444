#pragma once

#include "KTAttribute.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class KTManagedObject;

enum class KTRelationshipKind { ToOne, ToMany, OrderedToMany };

struct KTAttributeDescription {
    QString name;
    KTAttributeType type;
    bool indexed = false;
    const KTAttributeKey *key = nullptr; // the key code reads it with
};

// One side of a relationship pair. The pair is stored once, in a link table with the owning
// side's record in "source"; the owning side is the one the application writes.
struct KTRelationshipDescription {
    QString name;
    KTRelationshipKind kind;
    QString destination;
    QString inverse;
    QString linkTable;
    bool owning = false;
};

// Records track their changed attributes and relationships as bits of one word each.
inline constexpr size_t kMaxEntityMembers = 64;

struct KTEntityDescription {
    QString name;
    QString parent;
    QString table;                 // the table of the hierarchy's root entity
    const KTEntityDescription *root = nullptr; // that root entity
    QStringList kinds;             // this entity and every entity inheriting it
    std::vector<KTAttributeDescription> attributes;       // inherited ones first
    std::vector<KTRelationshipDescription> relationships; // inherited ones first
    std::vector<int> columns;      // each attribute's position among its table's columns
    std::function<std::shared_ptr<KTManagedObject>()> make;

    const KTAttributeDescription *attribute(const QString &key) const;
    int attributeIndex(const QString &key) const;
    const KTRelationshipDescription *relationship(const QString &key) const;
    int relationshipIndex(const QString &key) const;
};

// The catalogue's model: every entity, its attributes, relationships and C++ class.
class KTManagedObjectModel
{
public:
    // The version stored in the store file's user_version once migrated to this model.
    static constexpr int version = 3;

    static const KTManagedObjectModel &catalogue();

    const KTEntityDescription *entity(const QString &name) const;
    QStringList entityNames() const { return order; }
    // The attribute columns of a hierarchy's table, in a fixed order.
    QStringList columns(const QString &table) const { return tableColumns.value(table); }

private:
    KTManagedObjectModel();
    static KTEntityDescription describe(const QString &name, const QString &parent,
                                        std::initializer_list<const KTAttributeKey *> attributes,
                                        std::function<std::shared_ptr<KTManagedObject>()> make);
    void add(KTEntityDescription entity);
    void relate(const QString &owner, const QString &name, KTRelationshipKind kind, const QString &destination,
                const QString &inverse, KTRelationshipKind inverseKind);
    void inherit();
    // Gives every key its position; a key placed differently in two entities is a fault of the model.
    void placeKeys() const;

    QHash<QString, KTEntityDescription> entities;
    QStringList order;
    QHash<QString, QStringList> tableColumns;
};
