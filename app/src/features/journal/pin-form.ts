/** The journal PIN form's rule: current PIN of 4+ digits, new PIN of 4–8 digits, confirmed. */
export interface PinForm {
  current: string;
  next: string;
  confirm: string;
}

export function pinsDiffer(form: PinForm): boolean {
  return form.confirm !== "" && form.confirm !== form.next;
}

export function canChangePin(form: PinForm): boolean {
  return form.current.length >= 4 && form.next.length >= 4 && form.next.length <= 8 && form.confirm === form.next;
}
