#pragma once

#include <memory>

class KTProduct;

// One product of an order and how many of it.
class KTLineItem
{
public:
    KTLineItem(std::shared_ptr<KTProduct> product, int quantity);

    std::shared_ptr<KTProduct> product() const { return item; }
    void setProduct(std::shared_ptr<KTProduct> product);
    int quantity() const { return count; }
    void setQuantity(int quantity);

private:
    std::shared_ptr<KTProduct> item;
    int count;
};
