/*
 * Batches reads and writes of one box's key-value storage. AddKey puts entries into a map,
 * KeyValues copies the map into a new collection on every call, GetData fills the map's values
 * from storage, and SetData writes the whole map. Every member goes through RunMember on the
 * caller's thread.
 */
#include "objects/tasks/data_task.h"

#include <utility>

#include "addin/details/conversions.h"
#include "addin/details/member_result.h"
#include "addin/support/key_value.h"
#include "addin/support/value_collection.h"
#include "core/api/box_context.h"

using addin::details::ReturnObject;
using addin::details::RunMember;

ATL::CComPtr<IDataTask> CDataTask::Create(std::shared_ptr<core::zendra::api::BoxContext> context) {
  auto [itf, object] = CreateInstance();
  object->context = std::move(context);
  return itf;
}

STDMETHODIMP CDataTask::KeyValues(IValueCollection** result) {
  return RunMember<CDataTask>(u"DataTask.KeyValues", [&] {
    auto [itf, collection] = CValueCollection::CreateInstance();
    // Each entry becomes a key-value object in the map's key order; later AddKey calls do not
    // change a collection that was already returned.
    for (const auto& entry : pairs)
      collection->Add(ToVariant(ATL::CComPtr<IDispatch>(CKeyValue::Create(entry).p)));
    return ReturnObject(itf.p, result);
  });
}

STDMETHODIMP CDataTask::AddKey(BSTR Key, BSTR in_value, IKeyValue** result) {
  return RunMember<CDataTask>(u"DataTask.AddKey", [&] {
    std::string value = FromBstr(in_value);
    // A repeated key replaces the earlier value. For example, AddKey("a","1") followed by
    // AddKey("a","2") leaves a single entry, a=2, and returns a view of it.
    const auto entry = pairs.insert_or_assign(FromBstr(Key), std::move(value)).first;
    ATL::CComPtr<IKeyValue> keyValue = CKeyValue::Create(*entry);
    return ReturnObject(keyValue.p, result);
  });
}

STDMETHODIMP CDataTask::GetData() {
  return RunMember<CDataTask>(u"DataTask.GetData", [&] {
    // Only the asked keys are written: an entry a reply adds unasked is dropped.
    context->KeyValueStorageGet(pairs);
    return S_OK;
  });
}

STDMETHODIMP CDataTask::SetData() {
  return RunMember<CDataTask>(u"DataTask.SetData", [&] {
    // Every entry in the map is written, including those that were never read back.
    context->KeyValueStoragePut(pairs);
    return S_OK;
  });
}
