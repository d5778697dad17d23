import { z } from "zod";

// The interface runs under a content security policy without 'unsafe-eval'. Zod's compiled
// parsers probe `new Function`, which the browser reports as a policy violation even though the
// probe's failure is caught; the interpreted parsers are fast enough for our records.
z.config({ jitless: true });
