import { useParams } from "react-router";
import { api } from "../../lib/api";
import { CatalogEditor } from "./catalog-editor";

/** `/settings/catalog/:entity`: the catalog editor of one entity, `services` when none is named. */
export function SettingsCatalogPage() {
  const { entity = "services" } = useParams();
  return <CatalogEditor key={entity} entity={entity} client={api.catalog} />;
}
