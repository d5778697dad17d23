/** The page each role lands on; the rule lives with the permission catalog. */
export { roleHomePath } from "@tulpor/schemas";
