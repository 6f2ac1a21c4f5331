-- Builds, changes and inspects an Ardour session headless, with the "None
-- (Dummy)" backend. Run by ardour7-lua from tests/host/ardour/run.sh, which
-- passes its settings in the environment:
--
--   VELTRANO_SESSION_DIR, VELTRANO_SESSION_NAME  the session
--   VELTRANO_ACTION   create: a new session with one stereo track holding a
--                             take of VELTRANO_SECONDS seconds (the script
--                             then replaces the take's audio with its own file)
--                     insert: put the plug-in of VELTRANO_PLUGIN_TYPE (VST3
--                             or LV2) and VELTRANO_PLUGIN_ID on the track and
--                             set it to VELTRANO_PARAMETERS ("Rate=5,Depth=50")
--                     show:   print the plug-in and its parameters as Ardour
--                             sees them, after loading the saved session
--
-- Every line meant for the calling script starts with "veltrano: ".

local function say (...)
	print ("veltrano: " .. table.concat ({ ... }, " "))
end

local function fail (...)
	say ("FAILED", ...)
	os.exit (1)
end

local function env (name)
	local value = os.getenv (name)
	if value == nil or value == "" then fail ("environment variable " .. name .. " is not set") end
	return value
end

local session_dir = env ("VELTRANO_SESSION_DIR")
local session_name = env ("VELTRANO_SESSION_NAME")
local action = env ("VELTRANO_ACTION")
local rate = 48000

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then fail ("no dummy backend") end
backend:set_device_name ("Silence")
backend:set_sample_rate (rate)
backend:set_buffer_size (1024)

local function track ()
	local found = {}
	for t in Session:get_tracks ():iter () do found[#found + 1] = t end
	if #found ~= 1 then fail ("expected one track, found " .. #found) end
	return found[1]
end

-- The plug-in is the first processor Ardour lets the user remove.
local function plugin_insert ()
	local route = track ()
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then fail ("no plug-in on the track") end
		local insert = proc:to_insert ()
		if not insert:isnil () then return insert end
		i = i + 1
	end
end

-- Input parameters with the descriptors Ardour's generic editor uses. n counts
-- every control (inputs and outputs), as the Lua API's parameter numbers do.
local function each_parameter (insert, fn)
	local plugin = insert:plugin (0)
	local n = 0
	for j = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (j) then
			if plugin:parameter_is_input (j) then
				local _, t = plugin:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
				fn (n, plugin:parameter_label (j), t[2], j)
			end
			n = n + 1
		end
	end
end

local function set_parameters (insert, settings)
	for name, value in settings:gmatch ("([^=,]+)=([^,]+)") do
		local found = false
		each_parameter (insert, function (n, label, descriptor)
			if label == name then
				if not ARDOUR.LuaAPI.set_processor_param (insert, n, tonumber (value)) then
					fail ("could not set " .. name)
				end
				found = true
			end
		end)
		if not found then fail ("the plug-in has no parameter " .. name) end
	end
end

local function show (insert)
	local plugin = insert:plugin (0)
	say ("plugin", plugin:name (), "| maker", plugin:maker (), "| type", insert:type ())
	each_parameter (insert, function (n, label, d, j)
		local value = ARDOUR.LuaAPI.get_processor_param (insert, n)
		local labels = {}
		for v, l in pairs (ARDOUR.LuaAPI.desc_scale_points (d)) do labels[#labels + 1] = string.format ("%g=%s", l, v) end
		table.sort (labels)
		say (string.format ("parameter %-13s value %-8s range %g..%g default %g%s%s%s%s",
			label, string.format ("%.6g", value), d.lower, d.upper, d.normal,
			d.integer_step and " integer" or "", d.enumeration and " enumeration" or "",
			d.logarithmic and " logarithmic" or "", #labels > 0 and (" labels " .. table.concat (labels, " ")) or ""))
	end)
end

if action == "create" then
	local seconds = tonumber (env ("VELTRANO_SECONDS"))
	local s = create_session (session_dir, session_name, rate)
	if not s then fail ("could not create the session") end
	Session = s
	local t = Session:new_audio_track (2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	-- The track's two channels go to the master bus's two unchanged.
	t:panner_shell ():set_bypassed (true)
	t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	ARDOUR.LuaAPI.usleep (200000)
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (1000000)
	t:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	-- The take plays exactly as its files hold it: no fades at its ends.
	for r in t:playlist ():region_list ():iter () do
		local ar = r:to_audioregion ()
		ar:set_fade_in_active (false)
		ar:set_fade_out_active (false)
	end
	Session:save_state ("", false, false, false, false, false)
	say ("created, session range", Session:current_start_sample (), Session:current_end_sample ())
elseif action == "insert" then
	local s = load_session (session_dir, session_name)
	if not s then fail ("could not load the session") end
	Session = s
	local plugin_type = env ("VELTRANO_PLUGIN_TYPE")
	local types = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }
	local proc = ARDOUR.LuaAPI.new_plugin (Session, env ("VELTRANO_PLUGIN_ID"), types[plugin_type], "")
	if proc:isnil () then fail ("Ardour cannot load the " .. plugin_type .. " plug-in " .. env ("VELTRANO_PLUGIN_ID")) end
	if not track ():add_processor_by_index (proc, 0, nil, true) then fail ("could not add the plug-in") end
	set_parameters (plugin_insert (), env ("VELTRANO_PARAMETERS"))
	Session:save_state ("", false, false, false, false, false)
	show (plugin_insert ())
elseif action == "show" then
	local s = load_session (session_dir, session_name)
	if not s then fail ("could not load the session") end
	Session = s
	show (plugin_insert ())
else
	fail ("unknown action " .. action)
end

close_session ()
