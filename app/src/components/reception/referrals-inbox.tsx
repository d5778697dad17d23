/* eslint-disable @typescript-eslint/no-unused-vars -- placeholder bodies; removed when built */
// Placeholder until the referrals inbox is built; the props are the ones the desk passes.
import type { ReferralRow } from "@tulpor/api-client";

export interface ReferralsInboxProps {
  /** The row whose "Chek" was pressed; the inbox itself receives it on the server and toasts. */
  onReceive: (row: ReferralRow) => void;
}

export function ReferralsInbox(_props: ReferralsInboxProps) {
  return null;
}
