-- PostgreSQL twin of ../0015_patient_search_key.sql: the patient search compares folded keys.
-- `search_name` is the full name in lower case for Latin and Cyrillic letters alike, with the
-- Uzbek apostrophes made one ASCII ' (server/src/db/search_fold.h; the server writes it with
-- every name). search_fold(text) is the same folding in SQL, character for character and
-- whatever the database's locale, for the names already stored and for the tests that hold the
-- two to each other; the trigram index now covers `search_name` instead of `full_name`.

CREATE FUNCTION search_fold(text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT translate($1,
    'ABCDEFGHIJKLMNOPQRSTUVWXYZ`´ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞʻʼЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯѠѢѤѦѨѪѬѮѰѲѴѶѸѺѼѾҀҊҌҎҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӀӁӃӅӇӉӋӍӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸӺӼӾ‘’',
    'abcdefghijklmnopqrstuvwxyz''''àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ''''ѐёђѓєѕіїјљњћќѝўџабвгдежзийклмнопрстуфхцчшщъыьэюяѡѣѥѧѩѫѭѯѱѳѵѷѹѻѽѿҁҋҍҏґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӏӂӄӆӈӊӌӎӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹӻӽӿ''''')
$$;

ALTER TABLE patients ADD COLUMN search_name TEXT NOT NULL DEFAULT '';
UPDATE patients SET search_name = search_fold(full_name);

DROP INDEX patients_name_trgm;
CREATE INDEX patients_search_name_trgm ON patients USING gin (search_name gin_trgm_ops);
