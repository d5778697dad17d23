import { createBrowserRouter } from "react-router";
import { routes } from "./routes";

/** The interface's router; `router.navigate(path)` moves the page from outside React too. */
export const router = createBrowserRouter(routes);
