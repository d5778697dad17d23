import { createServer, type IncomingHttpHeaders, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export interface RecordedRequest {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface ScriptedAnswer {
  status: number;
  statusText?: string;
  contentType?: string;
  body?: string;
}

/**
 * A real HTTP server on a free loopback port: it records every request and answers with the
 * answer set by the test, so the client is tested over a real socket with the real fetch.
 */
export class LoopbackServer {
  readonly requests: RecordedRequest[] = [];
  answer: ScriptedAnswer = { status: 200, body: "{}" };
  #server: Server | undefined;
  #url = "";

  get url(): string {
    return this.#url;
  }

  get last(): RecordedRequest {
    const last = this.requests.at(-1);
    if (!last) throw new Error("no request was received");
    return last;
  }

  async start(): Promise<void> {
    this.#server = createServer((req, res) => {
      const chunks: Buffer[] = [];
      req.on("data", (chunk: Buffer) => chunks.push(chunk));
      req.on("end", () => {
        this.requests.push({
          method: req.method ?? "",
          url: req.url ?? "",
          headers: req.headers,
          body: Buffer.concat(chunks).toString("utf8"),
        });
        const { status, statusText, contentType, body } = this.answer;
        res.statusCode = status;
        if (statusText !== undefined) res.statusMessage = statusText;
        if (contentType !== undefined) res.setHeader("Content-Type", contentType);
        res.end(body);
      });
    });
    await new Promise<void>((resolve) => this.#server?.listen(0, "127.0.0.1", resolve));
    const { port } = this.#server.address() as AddressInfo;
    this.#url = `http://127.0.0.1:${port}`;
  }

  async stop(): Promise<void> {
    await new Promise<void>((resolve) => {
      if (!this.#server) resolve();
      else this.#server.close(() => resolve());
    });
  }
}
