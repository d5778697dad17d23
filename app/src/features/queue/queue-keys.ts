/** Cache keys of the queue reads; every queue read starts with "queues". */
export const QUEUE_KEYS = {
  all: ["queues"] as const,
  kanban: (date: string | null) => ["queues", "kanban", date] as const,
  doctors: ["doctors", "list"] as const,
  services: ["services", "list"] as const,
};
