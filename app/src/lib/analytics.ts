/** A product-analytics object that a deployment may put on the page; the interface never loads one. */
interface AnalyticsObject {
  capture(event: string, properties?: Record<string, unknown>): void;
}

declare global {
  interface Window {
    posthog?: AnalyticsObject;
  }
}

/** Sends an event through the page's analytics object when there is one; never fails. */
export function trackEvent(event: string, properties?: Record<string, unknown>): void {
  try {
    window.posthog?.capture(event, properties);
  } catch {
    // Analytics is optional: an absent or failing object changes nothing.
  }
}
