-- One row per sale whose NF-e has been sent at least once. The terminal that asks the authority
-- about a sale's document, builds it and sends it holds the sale's row locked (an uncommitted
-- change) until the answer is written; the wizard's saves take the same row, so an edit waits for
-- a send in course and then reads the sale as the send left it, and an answer "not held" (217)
-- about a key is final only while nobody else is sending it.
CREATE TABLE NFE_ENVIO_EM_CURSO (
  ID_VENDA INTEGER NOT NULL PRIMARY KEY,
  TERMINAL VARCHAR(60),
  INICIO TIMESTAMP);
