/**
 * The permission keys the interface grants a base role: the role's default set from the shared
 * catalog. The catalog module is being added to `@tulpor/schemas`; until it is there no role holds
 * a key, so every `can` check answers false and only owners see menu entries.
 */
export function rolePermissions(role: string): ReadonlySet<string> {
  return role === "" ? new Set<string>() : new Set<string>();
}
