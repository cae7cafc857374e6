/*
 * Registers the seven pile lists with the record binder, each under its member's name; the
 * canister list is plural here, while the counts record has canister.
 */
#include "jobs/construction/Stocks.hpp"

#include "platform/engine/GameObject.hpp"
#include "player/carrying/Obj_stock.hpp"

namespace qn {

void Stocks::bind(RecordBinder<Stocks>& b) {
    b.field("cement", &Stocks::cement);
    b.field("sand", &Stocks::sand);
    b.field("stone", &Stocks::stone);
    b.field("water", &Stocks::water);
    b.field("wood", &Stocks::wood);
    b.field("canisters", &Stocks::canisters);
    b.field("garbage_container", &Stocks::garbage_container);
}

}  // namespace qn
