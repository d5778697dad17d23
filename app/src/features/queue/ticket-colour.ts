const HEX = /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const FUNCTION = /^(?:rgba?|hsla?)\([0-9\s.,%/+-]+\)$/i;
const NAMED = /^[a-z]{3,24}$/i;

/**
 * A ticket's colour for inline styles: the server's value when it is a plain CSS colour (hex,
 * rgb()/hsl() or a colour name), else the given default.
 */
export function ticketColour(value: string | null | undefined, fallback: string): string {
  const colour = value?.trim() ?? "";
  return HEX.test(colour) || FUNCTION.test(colour) || NAMED.test(colour) ? colour : fallback;
}
