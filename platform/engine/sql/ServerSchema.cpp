/*
 * Holds the SQL that gives a PostgreSQL encyclopedia its server-side functions, as two ordered
 * lists; nothing is executed here. The first list has to run before the tables are made, the
 * second after them, because PostgreSQL by default checks the body of an SQL-language function
 * against existing tables when it is created. Helpers for names and workspaces come ahead of the
 * two procedures that change the files table. Both procedures take the same path: check the
 * workspace, parse the XML list, check every name, then change rows, with the outcome in p_result.
 */
#include "platform/engine/sql/ServerSchema.h"

namespace qx::engine::schema {

// The citext type has to exist before a column can be declared with it, and
// qxsp_workspacesdeletefile casts names to it as well. IF NOT EXISTS lets the statement run again
// on a database that already has the extension. The list is built on the first call and shared by
// all callers through the reference.
const QStringList& serverPrelude() {
  // The case-insensitive text type of the columns that compare ignoring case.
  static const QStringList list = {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
  return list;
}

// Order matters: an SQL-language function must follow the functions it calls, as
// qxsf_wsretrieveviewnames follows qxsf_workspacesretrieveviewnames. qx_workspacenode calls
// itself, which works because plpgsql resolves such names only when run. CREATE OR REPLACE allows
// a rerun but cannot change a function's result type; that needs a DROP first. In the procedures,
// XML parsing sits in its own block with a handler, so a malformed list gives -3 and leaves the
// caller's transaction usable. All names are checked before the first row changes, so one bad name
// stops the whole list; an empty list gives 0.
const QStringList& serverObjects() {
  // qxsf_wspathastable climbs from the given workspace: for 5 under 2 under 1 the depths are 0, 1,
  // 2, and descending order returns 1, 2, 5. The depth limit ends a cycle of parents.
  // qx_isreserved must double backslashes before escaping "%" and "_", and convert "*" and "?"
  // last: "a_*" becomes "a\_%". Both procedures turn "/" into "\", so "a/b" is stored and deleted
  // as "a\b". time32 wraps the seconds into a signed 32-bit range: 2147483648 becomes -2147483648.
  static const QStringList list = {
      // ---- workspace tree, view names, path ---------------------------------------------
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_workspacenode(p_wid bigint) RETURNS xml
        LANGUAGE plpgsql STABLE AS $$
        BEGIN
          RETURN (SELECT xmlelement(name "Workspace",
                                    xmlattributes(w.wid AS "ID", w.name AS "Name", w.path AS "Path",
                                                  w.baseline AS "Baseline"),
                                    (SELECT xmlagg(qx_workspacenode(c.wid) ORDER BY c.wid)
                                       FROM workspace c WHERE c.parentwid = w.wid))
                    FROM workspace w WHERE w.wid = p_wid);
        END $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsf_workspacesretrievetree(p_wid integer) RETURNS text
        LANGUAGE sql STABLE AS $$
          SELECT coalesce(string_agg(qx_workspacenode(w.wid)::text, '' ORDER BY w.wid), '')
            FROM workspace w WHERE (p_wid = 0 AND w.parentwid IS NULL) OR w.wid = p_wid
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsf_workspacefiles(p_wid integer)
        RETURNS TABLE (name text, date text, type text, wid bigint, version bigint, activity text)
        LANGUAGE sql STABLE AS $$
          SELECT f.name, f.date, f.type, f.wid, f.version, f.activity FROM files f WHERE f.wid = p_wid
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsf_workspacesretrieveviewnames(p_wid integer)
        RETURNS TABLE (tablename text, viewname text)
        LANGUAGE sql STABLE AS $$
          SELECT 'Files'::text, 'qxsf_workspacefiles(' || w.wid || ')' FROM workspace w WHERE w.wid = p_wid
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsf_wsretrieveviewnames(p_wid integer)
        RETURNS TABLE (tablename text, viewname text)
        LANGUAGE sql STABLE AS $$
          SELECT v.tablename, v.viewname FROM qxsf_workspacesretrieveviewnames(p_wid) v
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsf_wspathastable(p_wid integer) RETURNS TABLE (name text)
        LANGUAGE sql STABLE AS $$
          WITH RECURSIVE up (wid, parentwid, wname, depth) AS (
              SELECT w.wid, w.parentwid, w.name, 0 FROM workspace w WHERE w.wid = p_wid
            UNION ALL
              SELECT w.wid, w.parentwid, w.name, up.depth + 1 FROM workspace w JOIN up ON w.wid = up.parentwid
               WHERE up.depth < 32767)
          SELECT up.wname FROM up ORDER BY up.depth DESC
        $$)"),

      // ---- stored-file names --------------------------------------------------------------
      // The rules of the store: not empty, relative, no ".." part, a file name last.
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_isstoredname(p_name text) RETURNS boolean
        LANGUAGE sql IMMUTABLE AS $$
          SELECT p_name IS NOT NULL AND p_name <> ''
             AND p_name !~ '^[\\/]' AND p_name !~ '^[[:alpha:]]:'
             AND p_name !~ '(^|[\\/])\.\.($|[\\/])' AND p_name !~ '(^|[\\/])\.?$'
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_isreserved(p_name text, p_patterns text[]) RETURNS boolean
        LANGUAGE sql IMMUTABLE AS $$
          SELECT EXISTS (
            SELECT 1 FROM unnest(p_patterns) p
             WHERE lower(replace(p_name, '/', '\')) LIKE
                   lower(replace(replace(replace(replace(replace(replace(p, '/', '\'), '\', '\\'),
                                                         '%', '\%'), '_', '\_'), '*', '%'), '?', '_')) ESCAPE '\')
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_listednames(p_xml text) RETURNS text[]
        LANGUAGE sql IMMUTABLE AS $$
          SELECT coalesce(array_agg(x.n ORDER BY x.o), '{}')
            FROM XMLTABLE('/Root/File' PASSING xmlparse(document p_xml)
                          COLUMNS o FOR ORDINALITY, n text PATH '@Name') x
        $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_reservednames(p_xml text) RETURNS text[]
        LANGUAGE sql IMMUTABLE AS $$
          SELECT coalesce(array_agg(x.n), '{}')
            FROM XMLTABLE('/ReservedFiles/ReservedFile' PASSING xmlparse(document p_xml)
                          COLUMNS n text PATH '@Name') x WHERE x.n IS NOT NULL
        $$)"),
      // -1 / -2 for a workspace that is missing or takes no changes, else 0.
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qx_workspacewritable(p_wid integer) RETURNS integer
        LANGUAGE sql STABLE AS $$
          SELECT coalesce((SELECT CASE WHEN w.readonly <> 0 OR w.baseline <> 0 THEN -2 ELSE 0 END
                             FROM workspace w WHERE w.wid = p_wid), -1)
        $$)"),

      // ---- procedures -------------------------------------------------------------------------
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsp_workspacesinsertfileinto(p_xml text, p_wid integer,
                                                                        p_reserved text, OUT p_result integer)
        LANGUAGE plpgsql AS $$
        DECLARE
          v_names text[];
          v_name text;
          v_now timestamp := localtimestamp(0);
        BEGIN
          p_result := qx_workspacewritable(p_wid);
          IF p_result <> 0 THEN RETURN; END IF;
          BEGIN
            v_names := qx_listednames(p_xml);
          EXCEPTION WHEN OTHERS THEN
            p_result := -3;
            RETURN;
          END;
          FOREACH v_name IN ARRAY v_names LOOP
            IF NOT qx_isstoredname(v_name) THEN
              p_result := -4;
              RETURN;
            END IF;
          END LOOP;
          FOREACH v_name IN ARRAY v_names LOOP
            INSERT INTO files (name, wid, data, date, version, activity, time32)
            VALUES (replace(v_name, '/', '\'), p_wid, '\x'::bytea, to_char(v_now, 'YYYY-MM-DD HH24:MI:SS'), 0, 'A',
                    ((extract(epoch FROM v_now)::bigint + 2147483648) % 4294967296) - 2147483648)
            ON CONFLICT (wid, name) DO NOTHING;
          END LOOP;
        END $$)"),
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION qxsp_workspacesdeletefile(p_xml text, p_wid integer,
                                                                    p_reserved text, OUT p_result integer)
        LANGUAGE plpgsql AS $$
        DECLARE
          v_names text[];
          v_reserved text[];
          v_name text;
        BEGIN
          p_result := qx_workspacewritable(p_wid);
          IF p_result <> 0 THEN RETURN; END IF;
          BEGIN
            v_names := qx_listednames(p_xml);
            v_reserved := CASE WHEN coalesce(p_reserved, '') = '' THEN '{}'::text[] ELSE qx_reservednames(p_reserved) END;
          EXCEPTION WHEN OTHERS THEN
            p_result := -3;
            RETURN;
          END;
          FOREACH v_name IN ARRAY v_names LOOP
            IF NOT qx_isstoredname(v_name) OR qx_isreserved(v_name, v_reserved) THEN
              p_result := -4;
              RETURN;
            END IF;
          END LOOP;
          DELETE FROM files f
           WHERE f.wid = p_wid AND f.name IN (SELECT replace(n, '/', '\')::citext FROM unnest(v_names) n);
        END $$)"),
  };
  return list;
}

}  // namespace qx::engine::schema
