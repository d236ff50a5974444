/*
 * Builds and searches the model of entities. add registers them, relate writes both sides of a
 * relationship, inherit flattens each hierarchy into one table with complete member lists, and
 * placeKeys copies the resulting positions into the attribute keys. The steps depend on that
 * order, since each reads what the one before it left. Look-ups by name give -1 or null when
 * nothing matches.
 */
#include "KTEntityDescription.h"

const KTAttributeDescription *KTEntityDescription::attribute(const QString &key) const
{
    const int index = attributeIndex(key);
    return index < 0 ? nullptr : &attributes[size_t(index)];
}

int KTEntityDescription::attributeIndex(const QString &key) const
{
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == key)
            return int(i);
    }
    return -1;
}

const KTRelationshipDescription *KTEntityDescription::relationship(const QString &key) const
{
    const int index = relationshipIndex(key);
    return index < 0 ? nullptr : &relationships[size_t(index)];
}

int KTEntityDescription::relationshipIndex(const QString &key) const
{
    for (size_t i = 0; i < relationships.size(); ++i) {
        if (relationships[i].name == key)
            return int(i);
    }
    return -1;
}

const KTEntityDescription *KTManagedObjectModel::entity(const QString &name) const
{
    const auto found = entities.constFind(name);
    return found == entities.constEnd() ? nullptr : &found.value();
}

KTEntityDescription KTManagedObjectModel::describe(const QString &name, const QString &parent,
                                                   std::initializer_list<const KTAttributeKey *> attributes,
                                                   std::function<std::shared_ptr<KTManagedObject>()> make)
{
    KTEntityDescription description;
    description.name = name;
    description.parent = parent;
    for (const KTAttributeKey *key : attributes)
        description.attributes.push_back({key->name(), key->type(), key->indexed(), key});
    description.make = std::move(make);
    return description;
}

void KTManagedObjectModel::placeKeys() const
{
    for (const auto &entity : entities) {
        for (size_t i = 0; i < entity.attributes.size(); ++i) {
            const KTAttributeKey *key = entity.attributes[i].key;
            // An inherited key turns up in several entities. The first visit swaps -1 for the
            // position; a later one fails the swap, receives the stored position in expected and
            // passes if it is the same. A key placed at 3 and then met at 5 ends the program.
            int expected = -1;
            if (!key->position.compare_exchange_strong(expected, int(i), std::memory_order_acq_rel) && expected != int(i))
                qFatal("attribute %s of %s is at %zu, elsewhere at %d", key->label, qPrintable(entity.name), i, expected);
        }
    }
}

void KTManagedObjectModel::add(KTEntityDescription entity)
{
    order.append(entity.name);
    entities.insert(entity.name, std::move(entity));
}

void KTManagedObjectModel::relate(const QString &owner, const QString &name, KTRelationshipKind kind,
                                  const QString &destination, const QString &inverse, KTRelationshipKind inverseKind)
{
    const QString link = owner + QLatin1Char('_') + name;
    // Both entities must have been added already, as operator[] would insert a blank one for an
    // unknown name.
    entities[owner].relationships.push_back({name, kind, destination, inverse, link, true});
    entities[destination].relationships.push_back({inverse, inverseKind, owner, name, link, false});
}

// Children take their parents' attributes and relationships first, share the root's table,
// and every ancestor lists them among its kinds. Parents are added before their children.
void KTManagedObjectModel::inherit()
{
    // A child copies its parent's finished table and lists, and resetting kinds here would wipe
    // out descendants appended earlier, hence the parents-first order.
    for (const QString &name : std::as_const(order)) {
        auto &entity = entities[name];
        entity.table = entity.name;
        entity.kinds = {entity.name};
        if (entity.parent.isEmpty())
            continue;
        const auto &parent = entities[entity.parent];
        entity.table = parent.table;
        auto attributes = parent.attributes;
        // With 3 attributes in the parent, positions 0 to 2 stay the same and the child's own
        // start at 3.
        attributes.insert(attributes.end(), entity.attributes.begin(), entity.attributes.end());
        entity.attributes = std::move(attributes);
        auto relationships = parent.relationships;
        relationships.insert(relationships.end(), entity.relationships.begin(), entity.relationships.end());
        entity.relationships = std::move(relationships);
        for (QString ancestor = entity.parent; !ancestor.isEmpty(); ancestor = entities[ancestor].parent)
            entities[ancestor].kinds.append(entity.name);
    }
    for (const QString &name : std::as_const(order)) {
        auto &columns = tableColumns[entities[name].table];
        // Siblings add their columns to the shared table, and equal names share one. After root
        // columns 0 to 2 and a first child's 3 and 4, a second child's own attribute at position 3
        // lands in column 5.
        for (const auto &attribute : entities[name].attributes) {
            if (!columns.contains(attribute.name))
                columns.append(attribute.name);
        }
    }
    for (const QString &name : std::as_const(order)) {
        auto &entity = entities[name];
        const QStringList &columns = tableColumns[entity.table];
        for (const auto &attribute : entity.attributes)
            entity.columns.push_back(int(columns.indexOf(attribute.name)));
        Q_ASSERT(entity.attributes.size() <= kMaxEntityMembers && entity.relationships.size() <= kMaxEntityMembers);
        // This points into the hash, so no entity may be inserted afterwards: a rehash would move
        // the entries.
        entity.root = &entities[entity.table];
    }
}
